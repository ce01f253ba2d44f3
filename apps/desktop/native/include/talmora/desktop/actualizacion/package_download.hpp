#pragma once
// Downloading an update package into a file of the installation prefix as it
// arrives, with the progress of every piece reported as "downloading". A package
// announced (or grown) beyond kMaxUpdatePackageBytes is refused, a server that sends
// nothing for a minute fails the download, and a stop request ends it at once.
//
// Threads: runs on the calling thread; the progress goes through Updates, which any
// thread may use.

#include <filesystem>
#include <stop_token>
#include <string_view>
#include <utility>

#include "talmora/base/mapped_file.hpp"
#include "talmora/base/result.hpp"
#include "talmora/desktop/actualizacion/release.hpp"
#include "talmora/desktop/actualizacion/updates.hpp"

namespace talmora::desktop {

inline constexpr std::size_t kMaxUpdatePackageBytes = std::size_t{512} << 20;
inline constexpr auto kDownloadSilenceLimit = std::chrono::seconds(60);
// Name prefix of a package being downloaded; one left by a crash is removed at the
// next installation.
inline constexpr std::string_view kDownloadFilePrefix = ".descarga-";

// A download's file, removed with this object, and once complete its bytes.
class DownloadedPackage {
 public:
  explicit DownloadedPackage(std::filesystem::path file) : file_(std::move(file)) {}
  DownloadedPackage(DownloadedPackage&& other) noexcept
      : file_(std::exchange(other.file_, {})), mapping_(std::move(other.mapping_)) {}
  DownloadedPackage& operator=(DownloadedPackage&&) = delete;
  ~DownloadedPackage();

  std::string_view bytes() const { return mapping_.bytes(); }
  void complete(base::MappedFile mapping) { mapping_ = std::move(mapping); }

 private:
  std::filesystem::path file_;
  base::MappedFile mapping_;
};

// GET of the release's package into `folder`. The error is the reason shown in the
// installation's failure text.
base::Result<DownloadedPackage> download_package(Updates& updates, const PendingRelease& release,
                                                 const std::filesystem::path& folder,
                                                 std::stop_token stop);

}  // namespace talmora::desktop
