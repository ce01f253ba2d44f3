/*
 * Reports how many bytes unprivileged users can still take on a path's file system, or nothing
 * when statvfs fails.
 */
#include "talmora/base/disk_space.hpp"

#include <sys/statvfs.h>

namespace talmora::base {

std::optional<uint64_t> free_disk_space(const std::filesystem::path& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

}  // namespace talmora::base
