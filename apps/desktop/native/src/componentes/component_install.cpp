/*
 * Downloads components listed in a manifest into one folder per version and keeps their status up
 * to date. Each file is fetched into a ".part" file, resumed where it stopped, checked against the
 * listed SHA-256 and then renamed into place; an empty ".listo" file marks the version as complete
 * once all its files are there. A background thread repeats this for the fixed set of components
 * until it succeeds, while ensure_component makes a single request for one component. Both share
 * the download function and the ready records kept through the app.
 */
#include "talmora/desktop/componentes/component_install.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "talmora/base/file_io.hpp"
#include "talmora/base/http_client.hpp"
#include "talmora/base/remove_tree.hpp"
#include "talmora/base/sha256.hpp"
#include "talmora/desktop/componentes/component_version.hpp"
#include "talmora/desktop/componentes/componentes.hpp"
#include "talmora/desktop/registro/registro_file.hpp"

namespace talmora::desktop {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Space that must stay free on top of the bytes still to be downloaded.
constexpr uint64_t kFreeSpaceMargin = 200ull * 1024 * 1024;
constexpr std::size_t kReadChunk = 256 * 1024;
constexpr std::size_t kHashChunk = 1024 * 1024;
constexpr auto kProgressEvery = 250ms;
constexpr int kAttempts = 3;
constexpr auto kFirstInstallerPause = 15s;
constexpr auto kLongestInstallerPause = 60s;
constexpr char kNoDataFolderText[] = "No se encontró la carpeta de datos de la aplicación.";
constexpr char kDamagedText[] = "Un archivo descargado llegó dañado; se descarga de nuevo.";
constexpr char kStoppedText[] = "Operation cancelled";

constexpr fs::perms kExecutableMode = static_cast<fs::perms>(0755);
constexpr fs::perms kDataFileMode = static_cast<fs::perms>(0644);

// The components that the background thread installs; others are fetched through ensure_component.
const char* const kInstalledComponents[] = {kLanguageToolComponent, kSpeakersComponent};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Must be called straight after the failing call, before anything else can change errno.
std::string system_text() {
  return base::system_error_text(errno);
}

// Closes the file, reporting a failed flush of buffered bytes.
std::optional<std::string> close_file(File& file) {
  if (!file) return std::nullopt;
  // release() comes first so that the deleter does not close the same file again. Buffered bytes
  // may reach the disk only here, so a full disk can show up as a failed close.
  int rc = std::fclose(file.release());
  if (rc != 0) return system_text();
  return std::nullopt;
}

// Divides by 2^30 and keeps one decimal, with a point whatever the locale: 1610612736 bytes give
// "1.5".
std::string gigabytes(uint64_t bytes) {
  double value = static_cast<double>(bytes) / 1073741824.0;
  char buf[64];
  auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  return std::string(buf, result.ptr);
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The lower-case hexadecimal SHA-256 of a file, read in 1 MiB chunks; the error is
// the system's text.
base::Result<std::string> file_digest(const fs::path& path) {
  File in(std::fopen(path.c_str(), "rb"));
  if (!in) return base::error(system_text());
  base::Sha256 hash;
  std::vector<uint8_t> buffer(kHashChunk);
  for (;;) {
    std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
    if (n > 0) hash.update(std::span<const uint8_t>(buffer.data(), n));
    // A short read means either the end or an error, and ferror tells them apart. A file of
    // exactly 2 MiB takes two full reads and a third of zero bytes.
    if (n < buffer.size()) {
      if (std::ferror(in.get())) return base::error(system_text());
      break;
    }
  }
  return base::to_hex(hash.finish());
}

// A file at its final path is only taken as done when it is the listed one: an
// interrupted or damaged install must not be completed with a wrong file.
bool in_place(const fs::path& final_path, const FileEntry& entry) {
  std::error_code ec;
  if (!fs::is_regular_file(final_path, ec)) return false;
  auto size = fs::file_size(final_path, ec);
  // The size is compared first, which spares hashing a file that cannot match.
  if (ec || size != entry.tamano) return false;
  auto digest = file_digest(final_path);
  return digest && *digest == entry.sha256;
}

// One download of the whole file or its rest, then verification. Returns the text of
// a failed attempt.
class FileDownload {
 public:
  // `done` counts the bytes finished before this file, without its own ".part", because fetch adds
  // those itself. `last_report` is shared by the files of one download, so the pace of reports
  // carries over from file to file. The references must outlive this object.
  FileDownload(const App& app, std::string_view name, base::HttpClient& client,
               const std::string& root, const FileEntry& entry, const fs::path& final_path,
               uint64_t done, uint64_t total, base::Clock::TimePoint& last_report,
               std::stop_token stop)
      : app_(app),
        name_(name),
        client_(client),
        root_(root),
        entry_(entry),
        final_(final_path),
        part_(part_file_path(final_path)),
        done_(done),
        total_(total),
        last_report_(last_report),
        stop_(stop) {}

  // Can be called again after a failure: it measures the ".part" file afresh, so a new attempt
  // goes on from what the last one left on disk. Returns nothing on success.
  std::optional<std::string> attempt() {
    uint64_t have = part_file_size(final_);
    // A partial file longer than the listed one cannot be the start of it, so it is dropped and
    // the download begins at zero.
    if (have > entry_.tamano) {
      std::error_code ec;
      fs::remove(part_, ec);
      have = 0;
    }
    // An empty listed file has no bytes to wait for, but its ".part" must still come
    // into being before it can be verified and moved into place.
    std::error_code ec;
    if (have < entry_.tamano || !fs::exists(part_, ec)) {
      if (auto failed = fetch(have)) return failed;
    }
    return verify();
  }

 private:
  std::optional<std::string> fetch(uint64_t have) {
    base::HttpRequest request{"GET", root_ + "descargas/c/" + entry_.sha256, {}, {}};
    // Offsets count from zero, so with 1000 bytes on disk "bytes=1000-" asks for the 1001st byte
    // onwards.
    if (have > 0) request.headers.push_back({"Range", "bytes=" + std::to_string(have) + "-"});

    File out;
    std::optional<std::string> local_failure;
    bool too_long = false;
    // The file is opened only once the status is known, since that decides between truncating and
    // appending. A 206 answer carries the missing rest; a 200 answer carries everything, and
    // appending it would corrupt the file.
    auto open_for = [&](long status) {
      if (status == 200) {
        // The whole file comes again: start over.
        have = 0;
        out.reset(std::fopen(part_.c_str(), "wb"));
      } else {
        out.reset(std::fopen(part_.c_str(), "ab"));
      }
      if (!out) local_failure = system_text();
      return static_cast<bool>(out);
    };
    auto sink = [&](const base::HttpResponseHead& head, std::string_view chunk) {
      // The body of an error answer is read but never written, so it cannot end up in the ".part"
      // file.
      if (head.status != 200 && head.status != 206) return true;  // answered below
      if (!out && !open_for(head.status)) return false;
      // `have` never exceeds the listed size here, so the subtraction cannot wrap. With 1000 bytes
      // listed and 900 present, a chunk of 200 is more than the 100 left and ends the transfer.
      if (chunk.size() > entry_.tamano - have) {
        // Never more than the list's size: such a file cannot be the right one.
        too_long = true;
        return false;
      }
      if (std::fwrite(chunk.data(), 1, chunk.size(), out.get()) != chunk.size()) {
        local_failure = system_text();
        return false;
      }
      have += chunk.size();
      base::Clock::TimePoint now = app_.clock->now();
      // Reports at most once per interval, however small the chunks are.
      if (now - last_report_ >= kProgressEvery) {
        set_component_status(app_, name_, ComponentDownloading{done_ + have, total_});
        last_report_ = now;
      }
      return true;
    };
    auto head = client_.stream(request, sink, stop_);

    // The causes noted by the sink are looked at first, because a sink that returns false also
    // ends the stream; the stream's own error would hide the real reason.
    if (too_long) {
      out.reset();
      std::error_code ec;
      fs::remove(part_, ec);
      return std::string(kDamagedText);
    }
    if (local_failure) return local_failure;
    if (stop_.stop_requested()) return std::string(kStoppedText);
    if (!head) return no_connection_text(head.error().message);
    if (head->status != 200 && head->status != 206) {
      return "El servidor respondió " + std::to_string(head->status) +
             " al descargar. Se reintenta solo.";
    }
    // A successful answer with no body may never have opened the file. Opening it here creates the
    // ".part" that an empty listed file needs.
    if (!out && !open_for(head->status)) return local_failure;
    if (auto failed = close_file(out)) return failed;
    // The short ".part" file is kept, so the next attempt asks just for the rest.
    if (have < entry_.tamano) {
      return std::string(kNoConnectionText) + " (llegaron " + std::to_string(have) + " de " +
             std::to_string(entry_.tamano) + " bytes)";
    }
    return std::nullopt;
  }

  // Hashes the whole file, including bytes from earlier attempts or runs, since a resumed download
  // can join parts that do not belong together.
  std::optional<std::string> verify() {
    auto digest = file_digest(part_);
    if (!digest) return digest.error().message;
    // The file must go: at full size it would not be fetched again, and each further attempt would
    // fail on the same bytes.
    if (*digest != entry_.sha256) {
      std::error_code ec;
      fs::remove(part_, ec);
      return std::string(kDamagedText);
    }
    // Listed programs must be able to start (the LanguageTool server's Java);
    // nothing else is executable, whatever the umask or the ".part" file had.
    std::error_code ec;
    // The mode is set before the rename, so the file never appears at its final path with the
    // wrong permissions.
    fs::permissions(part_, entry_.ejecutable ? kExecutableMode : kDataFileMode,
                    fs::perm_options::replace, ec);
    if (ec) return base::system_error_text(ec.value());
    fs::rename(part_, final_, ec);
    if (ec) return base::system_error_text(ec.value());
    return std::nullopt;
  }

  const App& app_;
  std::string_view name_;
  base::HttpClient& client_;
  const std::string& root_;
  const FileEntry& entry_;
  fs::path final_;
  fs::path part_;
  uint64_t done_;
  uint64_t total_;
  base::Clock::TimePoint& last_report_;
  std::stop_token stop_;
};

// A download asked for once (a summary) is not tried again by itself: its text says
// what to do instead of "Se reintenta solo.".
std::string for_one_request(std::string text) {
  const std::string retried = std::string(" ") + kRetriedText;
  // A text without the phrase passes through unchanged. The search includes the space before it
  // because the replacement brings its own.
  if (auto at = text.find(retried); at != std::string::npos) {
    text.replace(at, retried.size(), " Intente de nuevo en unos minutos.");
  }
  return text;
}

bool is_ready(const App& app, std::string_view name) {
  auto status = component_status(app, name);
  return status && std::holds_alternative<ComponentReady>(*status);
}

// The last folder is the bare version, which newest_installed_version relies on when it reads
// versions back from folder names.
fs::path version_folder_of(const fs::path& root, std::string_view name, const Component& c) {
  return root / std::string(name) / c.version;
}

// The highest version of the component that is complete on disk or recorded as in
// use, if any.
std::optional<std::string> newest_installed_version(const App& app,
                                                    const fs::path& component_folder,
                                                    std::string_view name) {
  std::optional<std::string> newest;
  auto consider = [&](std::string version) {
    if (!newest || compare_component_versions(version, *newest) > 0) newest = std::move(version);
  };
  // The recorded folder counts even without a ".listo" check, since it may be in use.
  if (auto recorded = recorded_component_folder(app, name)) consider(recorded->filename());
  std::error_code ec;
  // Errors end the loop instead of throwing, so a component folder that does not exist yet simply
  // adds no versions.
  for (fs::directory_iterator it(component_folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (is_file(it->path() / ".listo")) consider(it->path().filename());
  }
  return newest;
}

// A list older than what is installed (a replayed list, or a service that went back)
// must not replace the installed version, nor get it deleted by the pruning.
bool older_than_installed(const App& app, const fs::path& component_folder, std::string_view name,
                          const Component& listed) {
  auto newest = newest_installed_version(app, component_folder, name);
  // An equal version is not older, so a reinstall of the same version goes ahead, as does a first
  // install.
  if (!newest || compare_component_versions(listed.version, *newest) >= 0) return false;
  std::fprintf(stderr,
               "Norquill: la lista ofrece %s %s, más antigua que la instalada %s; se ignora.\n",
               std::string(name).c_str(), listed.version.c_str(), newest->c_str());
  return true;
}

// Marks the component ready without replacing a folder recorded earlier in this run
// (an older version, maybe in use); a newer one is taken at the next start.
void settle_ready(const App& app, std::string_view name, const fs::path& folder) {
  // With no recorded folder, this one is recorded. With a record but another status, such as a
  // failure, just the status goes back to ready and the record stays.
  if (!recorded_component_folder(app, name)) {
    mark_component_ready(app, name, folder);
  } else if (!is_ready(app, name)) {
    set_component_status(app, name, ComponentReady{});
  }
}

}  // namespace

// Appends to the whole name, so "a/server.jar" becomes "a/server.jar.part" and keeps its own
// extension.
fs::path part_file_path(const fs::path& final_path) {
  fs::path part = final_path;
  part += ".part";
  return part;
}

// A missing or unreadable file counts as zero bytes, which makes the download start from the
// beginning.
uint64_t part_file_size(const fs::path& final_path) {
  std::error_code ec;
  auto size = fs::file_size(part_file_path(final_path), ec);
  return ec ? 0 : static_cast<uint64_t>(size);
}

std::string free_space_text(uint64_t needed_bytes, uint64_t free_bytes) {
  return "No hay espacio suficiente en el disco: se necesitan " + gigabytes(needed_bytes) +
         " GB libres y hay " + gigabytes(free_bytes) + " GB.";
}

// Brings every listed file into the version folder, or returns the first error that outlasts its
// attempts. Finished files and partial ones stay on disk after a failure, so a later call picks up
// from there. Writing the ".listo" marker is left to the caller.
base::Status download_component_files(const App& app, std::string_view name,
                                      const std::vector<FileEntry>& files,
                                      const fs::path& version_folder, std::stop_token stop) {
  uint64_t total = 0;
  uint64_t needed = 0;
  // Remembers the result of the hash check, so the second loop need not read large files again.
  std::vector<bool> done_already(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileEntry& f = files[i];
    total += f.tamano;
    done_already[i] = in_place(version_folder / f.ruta, f);
    if (done_already[i]) continue;
    uint64_t part = part_file_size(version_folder / f.ruta);
    // An oversized partial file adds nothing, since deleting it frees more space than the file
    // will take.
    needed += part > f.tamano ? 0 : f.tamano - part;
  }

  // The local data folder is the (private) application data folder here.
  auto created = base::create_folders(version_folder, base::kPrivateFolderMode);
  if (!created) return created;

  // Asked after the folder is created, so the path exists. If the free space is unknown, the check
  // is skipped and the download goes ahead.
  auto free =
      app.components->free_space ? app.components->free_space(version_folder) : std::nullopt;
  if (free && *free < needed + kFreeSpaceMargin) {
    return base::error(free_space_text(needed + kFreeSpaceMargin, *free));
  }

  base::HttpClientOptions options;
  options.timeouts.connect = 20s;
  options.timeouts.headers = 30s;
  options.timeouts.body = 600s;
  options.chunk_size = kReadChunk;
  options.clock = app.clock;
  base::HttpClient client(options);
  const std::string root = service_root(app.components->service().api_base);

  // Counts finished files and partial bytes alike. With files of 100 and 50 bytes, the first in
  // place and 20 bytes of the second on disk, total is 150, needed is 30 and done starts at 120.
  uint64_t done = total - needed;
  set_component_status(app, name, ComponentDownloading{done, total});
  base::Clock::TimePoint last_report = app.clock->now();

  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileEntry& entry = files[i];
    if (done_already[i]) continue;
    fs::path final_path = version_folder / entry.ruta;
    created = base::create_folders(final_path.parent_path(), base::kPrivateFolderMode);
    if (!created) return created;
    // Takes the partial bytes out again because fetch reports them as part of `have`. In that
    // example done drops to 100, reports run from 120 to 150, and the full 50 is added after the
    // file. The limit matches how an oversized partial file was counted above.
    done -= std::min(part_file_size(final_path), entry.tamano);

    FileDownload download(app, name, client, root, entry, final_path, done, total, last_report,
                          stop);
    for (int attempt = 1;; ++attempt) {
      auto failed = download.attempt();
      if (!failed) break;
      if (attempt == kAttempts || stop.stop_requested()) return base::error(*failed);
      // Waits 2 seconds after the first failure and 4 after the second. A stop during the wait
      // returns the download's error.
      if (!app.clock->sleep_for(attempt == 1 ? 2s : 4s, stop)) return base::error(*failed);
    }
    done += entry.tamano;
  }
  set_component_status(app, name, ComponentDownloading{total, total});
  return {};
}

// Goes through the components in order and returns at the first download or write error, leaving
// the later ones for the next call. A component missing from the list does not count as an error,
// so it does not cause a retry.
base::Status install_components(const App& app, std::stop_token stop) {
  const ComponentService& service = app.components->service();
  auto manifest = fetch_component_manifest(service, *app.clock, stop);
  if (!manifest) return manifest.error();
  auto root = components_folder(app);
  if (!root) return base::error(kNoDataFolderText);

  for (const char* name : kInstalledComponents) {
    auto listed = manifest->componentes.find(name);
    if (listed == manifest->componentes.end()) {
      // An installed copy keeps working even when the service no longer lists the component.
      if (ready_component_folder(app, name)) continue;
      mark_component_unavailable(app, name);
      set_component_status(app, name, ComponentFailed{not_offered_text(service)});
      continue;
    }
    if (older_than_installed(app, *root / name, name, listed->second)) {
      if (auto installed = ready_component_folder(app, name)) settle_ready(app, name, *installed);
      continue;
    }
    fs::path version_folder = version_folder_of(*root, name, listed->second);
    if (!is_file(version_folder / ".listo")) {
      auto downloaded =
          download_component_files(app, name, listed->second.archivos, version_folder, stop);
      if (!downloaded) return downloaded;
      // Written last: its presence promises that every file was verified, and later runs skip the
      // download because of it.
      auto written = base::write_file_atomic(version_folder / ".listo", "");
      if (!written) return written;
    }
    settle_ready(app, name, version_folder);
    prune_component_versions(app, *root / name, version_folder, name);
  }
  return {};
}

// Ends after the first complete install or when a stop is requested; any other failure leads to a
// pause and a new try.
void component_installer_thread(const App& app, std::stop_token stop) {
  try {
    base::Clock::Duration pause = kFirstInstallerPause;
    for (;;) {
      auto installed = install_components(app, stop);
      if (installed) return;
      if (stop.stop_requested()) return;
      log_library_failure(app, "componentes", installed.error().message, installed.error().detail);
      // Wall-clock time in milliseconds since the epoch, stored with the failure so that the
      // status tells when the next try is due.
      const auto retry_at = std::chrono::duration_cast<std::chrono::milliseconds>(
          (app.clock->wall_now() + pause).time_since_epoch());
      for (const char* name : kInstalledComponents) {
        // A component that is already ready keeps that status, even if the failure came from
        // another one.
        if (!is_ready(app, name)) {
          set_component_status(app, name,
                               ComponentFailed{installed.error().message, retry_at.count()});
        }
      }
      // The pause ends early when the user asks to try again, or at exit.
      std::stop_token early = app.components->new_pause();
      // Registered after new_pause, so a stop that has already been requested ends this pause and
      // not an earlier one. The callback runs at once in that case.
      std::stop_callback at_exit(stop, [&app] { app.components->retry_now(); });
      (void)app.clock->sleep_for(pause, early);
      if (stop.stop_requested()) return;
      // The pauses run 15, 30, 60 and then 60 seconds again.
      pause = std::min<base::Clock::Duration>(pause * 2, kLongestInstallerPause);
    }
  } catch (...) {
    // Nothing may leave the thread; the components keep their last status and the
    // next start tries again.
  }
}

// Returns the folder of a ready component at once, or downloads it during the call. Each file
// still gets its repeated attempts, but the call as a whole is not tried again later.
base::Result<fs::path> ensure_component(const App& app, std::string_view name,
                                        std::stop_token stop) {
  if (auto found = ready_component_folder(app, name)) {
    mark_component_ready(app, name, *found);
    return *found;
  }
  // Every failure goes through here, so the status, the log and the returned error carry the same
  // reworded text. No retry time is set, because none is planned.
  auto fail = [&](std::string text, std::string_view detail = {}) -> base::Result<fs::path> {
    text = for_one_request(std::move(text));
    set_component_status(app, name, ComponentFailed{text});
    log_library_failure(app, name, text, detail);
    return base::error(std::move(text));
  };
  const ComponentService& service = app.components->service();
  auto manifest = fetch_component_manifest(service, *app.clock, stop);
  if (!manifest) return fail(manifest.error().message, manifest.error().detail);
  auto listed = manifest->componentes.find(std::string(name));
  if (listed == manifest->componentes.end()) return fail(not_offered_text(service));
  auto root = components_folder(app);
  if (!root) return fail(kNoDataFolderText);

  fs::path version_folder = version_folder_of(*root, name, listed->second);
  if (!is_file(version_folder / ".listo")) {
    auto downloaded =
        download_component_files(app, name, listed->second.archivos, version_folder, stop);
    if (!downloaded) return fail(downloaded.error().message);
    auto written = base::write_file_atomic(version_folder / ".listo", "");
    if (!written) return fail(written.error().message);
  }
  prune_component_versions(app, *root / std::string(name), version_folder, name);
  mark_component_ready(app, name, version_folder);
  return version_folder;
}

// Sets a first status for each component before starting the installer, so that these early values
// cannot overwrite what the thread reports.
void start_components(const App& app) {
  // Removes two folders that may be left in the components folder; a failure to do so does not
  // hold up the start.
  if (auto root = components_folder(app)) {
    (void)base::remove_tree(*root / "modelo");
    (void)base::remove_tree(*root / "transcripcion");
  }
  for (const char* name : kInstalledComponents) {
    if (auto found = ready_component_folder(app, name)) {
      mark_component_ready(app, name, *found);
    } else {
      set_component_status(app, name, ComponentWaiting{});
    }
  }
  // The thread keeps a reference to `app`, which must therefore outlive it.
  app.components->start_installer(
      [&app](std::stop_token stop) { component_installer_thread(app, stop); });
}

}  // namespace talmora::desktop
