#include "talmora/base/resident_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace talmora::base {

void release_resident_pages(std::string_view text) {
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0 || text.empty()) return;
  const auto page = static_cast<std::uintptr_t>(page_size);
  const auto start = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + text.size()) / page * page;
  if (end <= first) return;
  // A hint that keeps the contents whatever the mapping; systems without it keep the pages.
  madvise(reinterpret_cast<void*>(first), end - first, MADV_PAGEOUT);
}

}  // namespace talmora::base
