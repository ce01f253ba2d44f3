/*
 * Tries the parent folder, then the grandparent, and removes the ".." steps from the path as text,
 * so symbolic links are not resolved.
 */
#include "data_folder.hpp"

namespace clinical_lists {

std::filesystem::path find_shared_data(const std::filesystem::path& repository) {
  for (const std::filesystem::path& up : {repository / "..", repository / ".." / ".."}) {
    const std::filesystem::path candidate = up / "shared" / "data";
    if (std::filesystem::is_directory(candidate)) return candidate.lexically_normal();
  }
  return (repository / ".." / "shared" / "data").lexically_normal();
}

}  // namespace clinical_lists
