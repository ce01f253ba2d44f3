/*
 * Maps a whole file read-only and unmaps it when the owning object is destroyed or assigned over.
 */
#include "talmora/base/mapped_file.hpp"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "talmora/base/file_io.hpp"

namespace talmora::base {

Result<MappedFile> MappedFile::map(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return error(system_error_text(errno));
  const auto size = static_cast<std::size_t>(st.st_size);
  // mmap rejects a length of zero, so an empty file gives an object without a mapping.
  if (size == 0) return MappedFile{};
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return error(system_error_text(errno));
  // The mapping outlives the descriptor, which the caller may close.
  return MappedFile(data, size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    if (data_) ::munmap(data_, size_);
    // Emptying the source keeps its destructor from unmapping the same pages.
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(data_, size_);
}

}  // namespace talmora::base
