#pragma once
// Large buffers filled once and read in a stream (the token lists of a long transcript):
// backed by huge pages, their memory is faulted in once per 2 MiB instead of once per page
// and takes far fewer TLB entries.

#include <cstddef>

namespace talmora::base {

// Asks the system to back the whole huge pages that lie inside the buffer with huge pages.
// A hint: systems without them keep ordinary pages, and the contents never change.
void prefer_huge_pages(void* data, std::size_t size);

}  // namespace talmora::base
