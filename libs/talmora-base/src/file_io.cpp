#include "talmora/base/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "talmora/base/unique_fd.hpp"

namespace talmora::base {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A named temporary older than this cannot belong to a write under way.
constexpr auto kStaleTemporaryAge = 1min;

std::string temp_name(const fs::path& target) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::ostringstream name;
  name << '.' << target.filename().string() << '.' << std::hex << rng() << ".tmp";
  return name.str();
}

// ".<name>.<1 to 16 hexadecimal digits>.tmp", as temp_name makes them.
bool is_temporary_of(std::string_view entry, std::string_view name) {
  std::string prefix = "." + std::string(name) + ".";
  if (!entry.starts_with(prefix) || !entry.ends_with(".tmp")) return false;
  std::string_view digits = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
  if (digits.empty() || digits.size() > 16) return false;
  return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Removes the named temporaries of `target` that a crash between naming and renaming
// (or on a file system without O_TMPFILE) left behind. Young ones may be another
// thread's write under way and stay.
void remove_stale_temporaries(const fs::path& dir, const fs::path& target) {
  const std::string name = target.filename().string();
  const auto now = fs::file_time_type::clock::now();
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!is_temporary_of(it->path().filename().string(), name)) continue;
    std::error_code entry_ec;
    if (!it->is_regular_file(entry_ec) || it->is_symlink(entry_ec)) continue;
    auto written = fs::last_write_time(it->path(), entry_ec);
    if (entry_ec || now - written < kStaleTemporaryAge) continue;
    fs::remove(it->path(), entry_ec);
  }
}

Status failed(int err) {
  return library_error(system_error_text(err), std::strerror(err));
}

// Writes all bytes to fd and flushes them to the disk.
int write_all(int fd, std::string_view bytes, const AtomicWriteHooks& hooks) {
  std::size_t limit = hooks.fail_after_bytes.value_or(bytes.size());
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (done >= limit) return ENOSPC;
    std::size_t chunk = std::min(bytes.size() - done, limit - done);
    ssize_t n = ::write(fd, bytes.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return errno;
  return 0;
}

// The permission bits the written file must have: the old file's, or none to set.
std::optional<mode_t> kept_mode(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return st.st_mode & 07777;
}

// Gives the unnamed file in `fd` the name `tmp`. The /proc link works for any user;
// AT_EMPTY_PATH is the way without /proc (it needs CAP_DAC_READ_SEARCH).
bool name_unnamed_file(int fd, const fs::path& tmp) {
  std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  return ::linkat(fd, "", AT_FDCWD, tmp.c_str(), AT_EMPTY_PATH) == 0;
}

Status rename_into_place(const fs::path& tmp, const fs::path& path, const fs::path& dir) {
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return failed(err);
  }
  UniqueFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd) ::fsync(dir_fd.get());
  return {};
}

constexpr char kStoppedText[] = "interrumpido antes de renombrar";

// The write through a file that gets a name only once it is complete. Nothing when
// the file system cannot make unnamed files, so that the caller names one instead.
std::optional<Status> write_unnamed(const fs::path& path, const fs::path& dir,
                                    std::string_view bytes, const AtomicWriteHooks& hooks,
                                    mode_t new_file_mode, std::optional<mode_t> mode) {
  UniqueFd fd(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, new_file_mode));
  if (!fd) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
    return failed(errno);
  }
  if (mode && ::fchmod(fd.get(), *mode) != 0) return failed(errno);
  if (int err = write_all(fd.get(), bytes, hooks)) return failed(err);
  if (hooks.before_rename && !hooks.before_rename()) return error(kStoppedText);
  fs::path tmp = dir / temp_name(path);
  if (!name_unnamed_file(fd.get(), tmp)) return std::nullopt;
  if (::close(fd.release()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return failed(err);
  }
  return rename_into_place(tmp, path, dir);
}

Status write_named(const fs::path& path, const fs::path& dir, std::string_view bytes,
                   const AtomicWriteHooks& hooks, mode_t new_file_mode,
                   std::optional<mode_t> mode) {
  fs::path tmp = dir / temp_name(path);
  UniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode));
  if (!fd) return failed(errno);
  int err = mode && ::fchmod(fd.get(), *mode) != 0 ? errno : write_all(fd.get(), bytes, hooks);
  if (err == 0 && ::close(fd.release()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return failed(err);
  }
  // As a crash would: the named temporary stays for a later write to remove.
  if (hooks.before_rename && !hooks.before_rename()) return error(kStoppedText);
  return rename_into_place(tmp, path, dir);
}

}  // namespace

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return std::nullopt;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  return std::move(buf).str();
}

Status write_file_atomic(const fs::path& path, std::string_view bytes,
                         const AtomicWriteHooks& hooks, mode_t new_file_mode) {
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  remove_stale_temporaries(dir, path);
  std::optional<mode_t> mode = kept_mode(path);
  if (auto done = write_unnamed(path, dir, bytes, hooks, new_file_mode, mode)) return *done;
  return write_named(path, dir, bytes, hooks, new_file_mode, mode);
}

Status create_folders(const fs::path& folder, mode_t mode) {
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
    if (fs::exists(p, ec)) break;
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), mode) != 0 && errno != EEXIST) return failed(errno);
  }
  // Whatever the path names must be a folder now, as create_directories reports.
  if (!fs::is_directory(folder, ec)) return failed(ec ? ec.value() : ENOTDIR);
  return {};
}

}  // namespace talmora::base
