/*
 * Opens a file with stdio and wraps it in an AVIOContext whose callbacks read and seek that file.
 * FFmpeg hands the callbacks the raw FileSource pointer, so the object stays at one heap address
 * and must outlive everything that uses io().
 */
#include "file_source.hpp"

#include <cerrno>
#include <system_error>

#include "talmora/base/library_text.hpp"

namespace talmora::archivo::detail {

namespace {

base::Error open_error(int err) {
  return base::library_error("No se pudo abrir el archivo: " + base::system_error_text(err),
                             std::error_code(err, std::generic_category()).message());
}

}  // namespace

base::Result<std::unique_ptr<FileSource>> FileSource::open(const std::filesystem::path& path) {
  std::error_code ec;
  // A directory can often be opened for reading and fails just at the first read, so it is refused
  // here. If the check itself fails, fopen reports the reason.
  if (std::filesystem::is_directory(path, ec)) {
    return open_error(EISDIR);
  }
  auto source = std::make_unique<FileSource>();
  // Cleared so that a stale errno is not reported; a failure that sets none becomes EIO.
  errno = 0;
  source->file_ = std::fopen(path.c_str(), "rb");
  if (source->file_ == nullptr) {
    return open_error(errno != 0 ? errno : EIO);
  }
  if (std::fseek(source->file_, 0, SEEK_END) == 0) {
    source->size_ = std::ftell(source->file_);
  }
  std::rewind(source->file_);

  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  if (buffer == nullptr) {
    return open_error(ENOMEM);
  }
  source->io_ = avio_alloc_context(buffer, kBufferSize, 0, source.get(), &FileSource::read, nullptr,
                                   &FileSource::seek);
  if (source->io_ == nullptr) {
    // The context takes over the buffer just when it is created, so here it is still ours.
    av_free(buffer);
    return open_error(ENOMEM);
  }
  return source;
}

FileSource::~FileSource() {
  if (io_ != nullptr) {
    // avio_context_free leaves the buffer behind. It is freed through io_ because FFmpeg may have
    // replaced the one allocated in open.
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  if (file_ != nullptr) {
    std::fclose(file_);
  }
}

int FileSource::read(void* opaque, uint8_t* buf, int size) {
  auto* self = static_cast<FileSource*>(opaque);
  if (size <= 0) {
    return 0;
  }
  std::size_t n = std::fread(buf, 1, static_cast<std::size_t>(size), self->file_);
  if (n > 0) {
    return static_cast<int>(n);
  }
  return std::ferror(self->file_) != 0 ? AVERROR(EIO) : AVERROR_EOF;
}

int64_t FileSource::seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<FileSource*>(opaque);
  // AVSEEK_FORCE is a flag mixed into whence and would defeat the comparisons below.
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) {
    return self->size_ >= 0 ? self->size_ : AVERROR(ENOSYS);
  }
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
    return AVERROR(EINVAL);
  }
  // fseek does not reset the error flag, and a leftover one would make read report a plain end of
  // file as EIO.
  std::clearerr(self->file_);
  if (std::fseek(self->file_, static_cast<long>(offset), whence) != 0) {
    return AVERROR(EIO);
  }
  return std::ftell(self->file_);
}

}  // namespace talmora::archivo::detail
