#pragma once
// The memory of token lists, and of the lists of one entry per token that a step keeps
// beside them. Each text step builds a new list as long as its input; past a few tens of
// megabytes the C library maps fresh pages for every such list and unmaps them when it is
// freed, so each step of a long transcript would fault in its whole list again. Large
// buffers also ask for huge pages, which a list filled once in a stream fills fastest.
// While a TokenBufferScope is open on a thread, a large list freed on that thread keeps its
// buffer for the next large list there; closing the outermost scope frees what is kept.

#include <cstddef>
#include <new>

namespace talmora::text {

namespace detail {

// Lists of at least this many bytes are large.
inline constexpr std::size_t kLargeTokenBuffer = std::size_t{1} << 20;

void* allocate_large_token_buffer(std::size_t bytes);
void free_large_token_buffer(void* buffer) noexcept;

}  // namespace detail

// One run of a pipeline on this thread; scopes may nest.
class TokenBufferScope {
 public:
  TokenBufferScope();
  ~TokenBufferScope();
  TokenBufferScope(const TokenBufferScope&) = delete;
  TokenBufferScope& operator=(const TokenBufferScope&) = delete;
};

template <class T>
struct TokenAllocator {
  using value_type = T;

  TokenAllocator() = default;
  template <class U>
  TokenAllocator(const TokenAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < detail::kLargeTokenBuffer) return static_cast<T*>(::operator new(bytes));
    return static_cast<T*>(detail::allocate_large_token_buffer(bytes));
  }

  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) < detail::kLargeTokenBuffer) {
      ::operator delete(p);
    } else {
      detail::free_large_token_buffer(p);
    }
  }

  template <class U>
  bool operator==(const TokenAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace talmora::text
