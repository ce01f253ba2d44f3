#pragma once
// Bytes held in memory that a library which reads only named files can open by name: an
// anonymous memory file, named through /proc/self/fd. Nothing touches a disk or a folder.

#include <string>
#include <string_view>

#include "talmora/base/result.hpp"
#include "talmora/base/unique_fd.hpp"

namespace talmora::base {

class MemoryFile {
 public:
  // `name` only labels the file for the system's tools.
  static Result<MemoryFile> create(const char* name, std::string_view bytes);

  // Opens the bytes for reading, as long as this object lives.
  const std::string& path() const { return path_; }

 private:
  MemoryFile(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  UniqueFd fd_;
  std::string path_;
};

}  // namespace talmora::base
