/*
 * Finds the running executable through Linux's /proc/self/exe link, giving nothing if that cannot
 * be read.
 */
#include "talmora/base/program_file.hpp"

#include <system_error>

namespace talmora::base {

std::optional<std::filesystem::path> program_file() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return std::nullopt;
  return self;
}

}  // namespace talmora::base
