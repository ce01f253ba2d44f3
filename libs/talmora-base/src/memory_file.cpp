/*
 * Copies bytes into an anonymous in-memory file and pairs its descriptor with a path.
 */
#include "talmora/base/memory_file.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace talmora::base {

Result<MemoryFile> MemoryFile::create(const char* name, std::string_view bytes) {
  UniqueFd fd(memfd_create(name, MFD_CLOEXEC));
  if (!fd) {
    return library_error("no se pudo preparar un archivo en memoria", std::strerror(errno));
  }
  while (!bytes.empty()) {
    // A write may take only part of the bytes; the loop continues with the rest.
    const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      return library_error("no se pudo preparar un archivo en memoria", std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // The path holds the descriptor number, so it works only while that stays open.
  std::string path = "/proc/self/fd/" + std::to_string(fd.get());
  return MemoryFile(std::move(fd), std::move(path));
}

}  // namespace talmora::base
