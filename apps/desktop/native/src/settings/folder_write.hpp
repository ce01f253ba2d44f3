#pragma once
// Writing one of the program's files together with the folders it lies in.

#include <filesystem>
#include <string_view>

#include "talmora/base/file_io.hpp"

namespace talmora::desktop::detail {

// Creates the file's folder and any missing ancestors (new ones open to their owner
// alone: they hold the user's texts), then replaces the file atomically; a new file
// is readable by its owner alone, a replaced one keeps its mode. The error carries the
// system's text of the failure.
base::Status write_file_creating_folder(const std::filesystem::path& path, std::string_view bytes,
                                        const base::AtomicWriteHooks& hooks = {});

}  // namespace talmora::desktop::detail
