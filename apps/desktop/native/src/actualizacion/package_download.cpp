/*
 * Downloads a release's package into a temporary file in the given folder and hands it back as a
 * mapped file. The reply is streamed chunk by chunk to disk while progress goes to the shared
 * update status; the callback stops the transfer by returning false and leaves the reason in local
 * flags, which are read once the stream ends. The file belongs to the returned object, whose
 * destructor deletes it.
 */
#include "talmora/desktop/actualizacion/package_download.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include "talmora/base/file_io.hpp"
#include "talmora/base/http_client.hpp"
#include "talmora/base/library_text.hpp"
#include "talmora/base/unique_fd.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;

constexpr auto kDownloadConnectTimeout = std::chrono::seconds(30);
constexpr char kTooLargeText[] = "el paquete supera el tamaño máximo";

// Gives 0 when the header is absent or does not parse, so 0 in the progress status also stands for
// an unknown length.
uint64_t announced_length(const base::HttpResponseHead& head) {
  auto length = head.header("Content-Length");
  if (!length) return 0;
  try {
    return std::stoull(*length);
  } catch (...) {
    return 0;
  }
}

// A write may take only part of the bytes, so the loop goes on with the rest and repeats an
// interrupted call. A result of 0 counts as failure, or the loop might never end.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

DownloadedPackage::~DownloadedPackage() {
  if (!file_.empty()) ::unlink(file_.c_str());
}

base::Result<DownloadedPackage> download_package(Updates& updates, const PendingRelease& release,
                                                 const fs::path& folder, std::stop_token stop) {
  // mkostemp replaces the X's inside `name` itself, so the string holds the real path afterwards.
  std::string name = (folder / (std::string(kDownloadFilePrefix) + "XXXXXX")).string();
  base::UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd)
    return base::error("no se pudo guardar el paquete (" + base::system_error_text(errno) + ")");
  // Built as soon as the file exists, so that each error return below deletes it.
  DownloadedPackage package(name);

  base::HttpClientOptions options;
  options.clock = updates.app().clock;
  options.timeouts.connect = kDownloadConnectTimeout;
  options.timeouts.idle = kDownloadSilenceLimit;
  options.max_announced_body = kMaxUpdatePackageBytes;
  base::HttpClient client(options);
  base::HttpRequest request;
  request.url = release.url;
  request.headers.push_back({"Accept", "application/octet-stream"});

  uint64_t done = 0;
  long status = 0;
  bool too_large = false;
  bool write_failed = false;
  auto head = client.stream(
      request,
      [&](const base::HttpResponseHead& h, std::string_view chunk) {
        status = h.status;
        if (status < 200 || status > 299) return false;
        // Counts the bytes that really arrive, which also covers a reply with no Content-Length. A
        // chunk that ends exactly at the limit is still accepted.
        if (done + chunk.size() > kMaxUpdatePackageBytes) {
          too_large = true;
          return false;
        }
        if (!write_all(fd.get(), chunk)) {
          write_failed = true;
          return false;
        }
        done += chunk.size();
        updates.set_status(UpdateDownloading{done, announced_length(h)});
        return true;
      },
      stop);
  // The callback may never have run, as with an empty error reply; the status then comes from the
  // head.
  if (head && (head->status < 200 || head->status > 299)) status = head->status;
  if (status != 0 && (status < 200 || status > 299)) {
    return base::error(base::http_status_text(status));
  }
  // The flags go before `head`, since a stream stopped by the callback may report only a general
  // error.
  if (too_large) return base::error(kTooLargeText);
  if (write_failed) return base::error("no se pudo guardar el paquete");
  if (!head) {
    if (head.error().detail == "Maximum file size exceeded") return base::error(kTooLargeText);
    return head.error();
  }
  auto mapping = base::MappedFile::map(fd.get());
  if (!mapping) return base::error("no se pudo leer el paquete (" + mapping.error().message + ")");
  package.complete(std::move(mapping.value()));
  return package;
}

}  // namespace talmora::desktop
