#pragma once
// The media library's byte source over one open file: a 64 KiB read buffer, seeking, and
// nothing else. Demuxers that would open further files or URLs get no way to do so,
// because the source is handed to them as custom I/O.

#include <cstdio>
#include <filesystem>
#include <memory>

#include "av_handles.hpp"
#include "talmora/base/result.hpp"

namespace talmora::archivo::detail {

class FileSource {
 public:
  static constexpr int kBufferSize = 65536;

  // Error: "No se pudo abrir el archivo: " and the system's text.
  static base::Result<std::unique_ptr<FileSource>> open(const std::filesystem::path& path);
  FileSource() = default;
  ~FileSource();
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  AVIOContext* io() const { return io_; }

 private:
  static int read(void* opaque, uint8_t* buf, int size);
  static int64_t seek(void* opaque, int64_t offset, int whence);

  std::FILE* file_ = nullptr;
  int64_t size_ = -1;
  AVIOContext* io_ = nullptr;
};

}  // namespace talmora::archivo::detail
