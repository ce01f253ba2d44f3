#pragma once
// Where the public tables lie: shared/data beside the repository, or one level higher
// for a git worktree kept in a folder of worktrees.

#include <filesystem>

namespace clinical_lists {

// The first existing of <repository>/../shared/data and <repository>/../../shared/data;
// the first one when neither exists (the caller then reports what is missing).
std::filesystem::path find_shared_data(const std::filesystem::path& repository);

}  // namespace clinical_lists
