#pragma once
// Where the running program's executable lives, to find the files installed beside it.

#include <filesystem>
#include <optional>

namespace talmora::base {

// The executable's full path, or none when the system cannot tell.
std::optional<std::filesystem::path> program_file();

}  // namespace talmora::base
