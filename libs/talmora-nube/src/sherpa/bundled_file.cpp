/*
 * Looks for a file shipped with the program, first beside the executable and then, if the build
 * names folders, in those in order; the first hit wins and nullopt means none.
 */
#include "talmora/nube/sherpa/bundled_file.hpp"

#include <system_error>

#include "talmora/base/program_file.hpp"

namespace talmora::nube {

namespace fs = std::filesystem;

std::optional<fs::path> find_bundled_file(std::string_view name) {
  std::error_code ec;
  if (std::optional<fs::path> self = base::program_file()) {
    fs::path beside = self->parent_path() / name;
    if (fs::exists(beside, ec)) return beside;
  }
#ifdef TALMORA_NUBE_BUILD_FILE_DIRS
  // A ';'-separated list of folders, set by the build.
  std::string_view dirs = TALMORA_NUBE_BUILD_FILE_DIRS;
  while (!dirs.empty()) {
    std::size_t end = dirs.find(';');
    // Without a further ';', `end` is npos and substr takes the whole rest.
    fs::path candidate = fs::path(dirs.substr(0, end)) / name;
    if (fs::exists(candidate, ec)) return candidate;
    if (end == std::string_view::npos) break;
    dirs.remove_prefix(end + 1);
  }
#endif
  return std::nullopt;
}

}  // namespace talmora::nube
