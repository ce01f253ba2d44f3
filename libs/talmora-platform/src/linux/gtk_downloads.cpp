/*
 * Gives each download of a web context its destination: the context's signal hooks every new
 * download, whose own signal then picks a free path in the downloads folder and hands it to WebKit
 * as a file address.
 */
#include "gtk_downloads.hpp"

#include <system_error>

namespace talmora::platform::linux_backend {

namespace {

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const std::filesystem::path folder = downloads_folder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path path = free_download_path(folder, suggested ? suggested : "");
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // A file that takes the name after free_download_path() looked is not replaced; the download
  // fails instead.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

void store_downloads_in_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

std::filesystem::path downloads_folder() {
  if (const gchar* set = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
    if (*set) return set;
  }
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

std::filesystem::path free_download_path(const std::filesystem::path& folder,
                                         const std::string& suggested) {
  // Drops any folders in the suggestion: "a/b/informe.pdf" gives "informe.pdf", so the result
  // stays directly inside folder.
  std::string name = std::filesystem::path(suggested).filename().string();
  if (name.empty() || name == "." || name == "..") name = "descarga";
  const std::filesystem::path base(name);
  const std::string stem = base.stem().string();
  const std::string extension = base.extension().string();
  std::filesystem::path candidate = folder / name;
  std::error_code error;
  // Only the last extension is split off: a second "notas.tar.gz" becomes "notas.tar (1).gz". With
  // the error argument, exists() returns false on failure, which ends the loop instead of
  // throwing.
  for (int n = 1; std::filesystem::exists(candidate, error); ++n) {
    candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
  }
  return candidate;
}

}  // namespace talmora::platform::linux_backend
