#pragma once
// Free disk space as the downloader checks it before it starts.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace talmora::base {

// The bytes that an unprivileged user may still write on the file system holding
// `path` (statvfs: available blocks times fragment size); nothing when the system
// call fails, for example when the path does not exist.
std::optional<uint64_t> free_disk_space(const std::filesystem::path& path);

}  // namespace talmora::base
