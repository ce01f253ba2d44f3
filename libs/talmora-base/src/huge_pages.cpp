/*
 * Asks the kernel to back the whole 2 MiB blocks inside a buffer with huge pages, leaving partial
 * blocks at either end alone.
 */
#include "talmora/base/huge_pages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace talmora::base {

void prefer_huge_pages(void* data, std::size_t size) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // Rounds up: a start at 3 MiB gives 4 MiB.
  const std::uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
  const std::uintptr_t end = (start + size) / kHugePage * kHugePage;
  if (end <= first) return;
  madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace talmora::base
