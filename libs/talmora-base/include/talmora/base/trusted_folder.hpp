#pragma once
// Whether the program may take programs to run from a folder: only from folders that
// no other user can change. Any thread.

#include <filesystem>

namespace talmora::base {

// True for an existing folder (links followed) owned by the effective user or by root
// that neither its group nor others may write to.
bool is_trusted_folder(const std::filesystem::path& folder);

}  // namespace talmora::base
