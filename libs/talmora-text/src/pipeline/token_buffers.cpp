#include "talmora/text/pipeline/token_buffers.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "talmora/base/huge_pages.hpp"

namespace talmora::text {

namespace {

// A large buffer starts with its size, so that a kept one may serve any shorter list.
struct alignas(std::max_align_t) BufferHead {
  std::size_t bytes;
};

void* payload(BufferHead* head) {
  return head + 1;
}

BufferHead* head_of(void* buffer) {
  return static_cast<BufferHead*>(buffer) - 1;
}

// A pipeline step holds two lists at once (its input and its output) and a third while one
// grows; more kept buffers would only hold memory.
struct KeptBuffers {
  std::size_t depth = 0;
  std::array<BufferHead*, 3> kept{};

  ~KeptBuffers() { free_all(); }

  void free_all() noexcept {
    for (BufferHead*& head : kept) {
      ::operator delete(head);
      head = nullptr;
    }
  }
};

thread_local KeptBuffers buffers;

}  // namespace

namespace detail {

void* allocate_large_token_buffer(std::size_t bytes) {
  BufferHead** best = nullptr;
  for (BufferHead*& head : buffers.kept) {
    if (head && head->bytes >= bytes && (!best || head->bytes < (*best)->bytes)) best = &head;
  }
  if (best) {
    BufferHead* head = std::exchange(*best, nullptr);
    return payload(head);
  }
  auto* head = static_cast<BufferHead*>(::operator new(sizeof(BufferHead) + bytes));
  head->bytes = bytes;
  base::prefer_huge_pages(head, sizeof(BufferHead) + bytes);
  return payload(head);
}

void free_large_token_buffer(void* buffer) noexcept {
  BufferHead* head = head_of(buffer);
  if (buffers.depth > 0) {
    // Keeps the largest buffers: the next list is as long as the longest one so far.
    auto smallest = std::min_element(buffers.kept.begin(), buffers.kept.end(),
                                     [](const BufferHead* a, const BufferHead* b) {
                                       return (a ? a->bytes : 0) < (b ? b->bytes : 0);
                                     });
    if (!*smallest || (*smallest)->bytes < head->bytes) head = std::exchange(*smallest, head);
  }
  ::operator delete(head);
}

}  // namespace detail

TokenBufferScope::TokenBufferScope() {
  ++buffers.depth;
}

TokenBufferScope::~TokenBufferScope() {
  if (--buffers.depth == 0) buffers.free_all();
}

}  // namespace talmora::text
