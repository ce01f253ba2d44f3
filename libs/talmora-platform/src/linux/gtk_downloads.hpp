#pragma once
// Downloads that a page starts (a link with the download attribute to a document of its
// own) are stored in the user's downloads folder under the name the page suggests; an
// existing file keeps its place and the new one gets " (1)", " (2)"... before its
// extension.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

namespace talmora::platform::linux_backend {

// GTK thread only; once per web context.
void store_downloads_in_folder(WebKitWebContext* context);

// The downloads folder: the desktop's setting, else ~/Downloads.
std::filesystem::path downloads_folder();

// A path in `folder` for the suggested name that no file holds yet. Only the name's last
// component is used; an empty one, "." or ".." becomes "descarga".
std::filesystem::path free_download_path(const std::filesystem::path& folder,
                                         const std::string& suggested);

}  // namespace talmora::platform::linux_backend
