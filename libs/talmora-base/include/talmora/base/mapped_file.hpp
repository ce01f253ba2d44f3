#pragma once
// A file mapped read-only into memory: its bytes as a view without copying them onto
// the heap, unmapped when the owner goes away. The view stays valid while the owner
// lives, even if the file is removed meanwhile.

#include <cstddef>
#include <string_view>

#include "talmora/base/result.hpp"

namespace talmora::base {

class MappedFile {
 public:
  // Maps the whole of the open file `fd` (which the caller keeps owning).
  static Result<MappedFile> map(int fd);

  MappedFile() = default;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace talmora::base
