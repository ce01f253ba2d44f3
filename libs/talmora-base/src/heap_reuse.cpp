#include "talmora/base/heap_reuse.hpp"

#include <malloc.h>

namespace talmora::base {

void keep_freed_heap_for_reuse() {
  // Fixed values replace the allocator's own adjustment of both thresholds, which keeps
  // the trim threshold at twice the mapping one.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 2 << 20);
}

}  // namespace talmora::base
