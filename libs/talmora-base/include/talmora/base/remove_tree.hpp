#pragma once
// Deleting a file or a folder with everything inside it, never following a
// symbolic link: a link found anywhere is removed itself, never what it points
// to, even when the tree changes while it is being deleted.

#include <filesystem>

#include "talmora/base/result.hpp"

namespace talmora::base {

// Deletes `path` (a file, a link or a folder with its contents). A path that does
// not exist is not an error. Deletes what it can and returns the system's text of
// the first failure.
Status remove_tree(const std::filesystem::path& path);

}  // namespace talmora::base
