#include "talmora/base/heap_reuse.hpp"

#include <cstdlib>

namespace talmora::base {

void keep_freed_heap_for_reuse() {
  // The allocator raises both thresholds to the size of the largest mapped block freed so
  // far (the trim one to twice that): one freed block of 1 MiB starts them there, and
  // keeps that adjustment for larger blocks, which setting them with mallopt would end.
  auto* block = static_cast<volatile char*>(std::malloc(1 << 20));
  if (block == nullptr) return;
  block[0] = 0;
  std::free(const_cast<char*>(block));
}

}  // namespace talmora::base
