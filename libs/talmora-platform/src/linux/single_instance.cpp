// Lock file plus a unix socket in a private folder. The lock (flock) is released by
// the kernel when the process dies, so a crashed instance never blocks the next start;
// a stale socket file is replaced by the new holder of the lock.

#include "talmora/platform/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "talmora/base/clock.hpp"

#include "talmora/base/file_io.hpp"
#include "unique_fd.hpp"

namespace talmora::platform {

namespace {

using detail::UniqueFd;
namespace fs = std::filesystem;

// Both sides send and compare these texts without the terminating NUL, hence the `sizeof - 1`
// throughout: 9 bytes for the message and 3 for the answer.
constexpr char kMessage[] = "activate\n";
constexpr char kAck[] = "ok\n";
constexpr int kIoTimeoutMs = 2000;

base::Result<sockaddr_un> socket_address(const fs::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  // The terminating NUL must fit too. On Linux sun_path has 108 bytes, so a path of 107 is
  // accepted and one of 108 is refused rather than cut short.
  if (s.size() >= sizeof(addr.sun_path)) {
    return base::error("La ruta del socket de la instancia es demasiado larga: " + s);
  }
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return addr;
}

// The timeout covers the whole read, not each piece, so a peer sending a byte at a time cannot
// stretch it. End of stream, an error, an interrupted poll or less than a millisecond left all
// give false, possibly with part of the buffer filled.
bool read_exact(int fd, char* buffer, size_t size, int timeout_ms) {
  size_t got = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (got < size) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    const ssize_t n = ::read(fd, buffer + got, size - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a peer that has already closed into an error here; otherwise SIGPIPE
    // would end the process. A short send goes round the loop with the rest.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

class PosixSingleInstanceGuard final : public SingleInstanceGuard {
 public:
  PosixSingleInstanceGuard(UniqueFd lock, UniqueFd listener, UniqueFd wake, fs::path socket_path,
                           std::function<void()> on_activate)
      : lock_(std::move(lock)),
        listener_(std::move(listener)),
        wake_(std::move(wake)),
        socket_path_(std::move(socket_path)),
        on_activate_(std::move(on_activate)),
        thread_([this](std::stop_token stop) { serve(stop); }) {}

  ~PosixSingleInstanceGuard() override {
    // The stop request alone cannot wake a poll without timeout, so the eventfd is written as
    // well. The socket file is removed after the join but before lock_ is released with the
    // members; later, it could be the file of the next instance.
    thread_.request_stop();
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_.get(), &one, sizeof one);
    thread_.join();
    std::error_code ec;
    fs::remove(socket_path_, ec);
  }

 private:
  // Serves one peer at a time until the wake descriptor becomes readable. A peer that connects and
  // stays silent holds it for up to kIoTimeoutMs.
  void serve(std::stop_token stop) {
    try {
      while (!stop.stop_requested()) {
        pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
          if (errno == EINTR) continue;
          return;
        }
        // The eventfd is never read, so once written it stays readable and a stop cannot be
        // missed.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        UniqueFd peer(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer) continue;
        // Only a start by the same user may hand over.
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
            cred.uid != ::getuid()) {
          continue;
        }
        char buffer[sizeof kMessage - 1];
        if (!read_exact(peer.get(), buffer, sizeof buffer, kIoTimeoutMs) ||
            std::memcmp(buffer, kMessage, sizeof buffer) != 0) {
          continue;
        }
        // Answered before the handler runs, so a slow handler does not make the other start time
        // out. The answer confirms receipt, not that the handler succeeded.
        write_all(peer.get(), kAck, sizeof kAck - 1);
        if (on_activate_) {
          try {
            // Runs on the listener thread. The handler must not destroy the guard, whose
            // destructor joins this thread.
            on_activate_();
          } catch (...) {
            // A failed hand-over must not end the listener.
          }
        }
      }
    } catch (...) {
      // The instance keeps running without hand-over.
    }
  }

  UniqueFd lock_;
  UniqueFd listener_;
  UniqueFd wake_;
  fs::path socket_path_;
  std::function<void()> on_activate_;
  // Must stay the last member: the thread starts during construction and uses the ones above at
  // once.
  std::jthread thread_;
};

// Call only while holding the instance lock, because it deletes whatever socket file is there, and
// without the lock that could be a running instance's.
base::Result<UniqueFd> listen_on(const fs::path& path) {
  auto addr = socket_address(path);
  if (!addr.ok()) return addr.error();
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd)
    return base::error("No se pudo crear el socket de la instancia: " +
                       base::system_error_text(errno));
  std::error_code ec;
  fs::remove(path, ec);  // left by an instance that ended without cleaning up
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof(sockaddr_un)) != 0 ||
      ::listen(fd.get(), 4) != 0) {
    return base::error("No se pudo abrir el socket de la instancia: " +
                       base::system_error_text(errno));
  }
  return fd;
}

// True only when the other side returned the full answer. Every failure is false alike, so the
// caller can simply try again.
bool notify_running(const fs::path& path) {
  auto addr = socket_address(path);
  if (!addr.ok()) return false;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return false;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof(sockaddr_un)) != 0) {
    return false;
  }
  if (!write_all(fd.get(), kMessage, sizeof kMessage - 1)) return false;
  char ack[sizeof kAck - 1];
  return read_exact(fd.get(), ack, sizeof ack, kIoTimeoutMs) &&
         std::memcmp(ack, kAck, sizeof ack) == 0;
}

}  // namespace

base::Result<SingleInstanceOutcome> acquire_single_instance(const fs::path& dir,
                                                            std::function<void()> on_activate,
                                                            base::Clock& clock) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The result of create_directories is not checked because this test decides. lstat does not
  // follow links, so a symbolic link in place of the folder is refused.
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return base::error("No se pudo crear la carpeta de la instancia: " + dir.string());
  }
  if (st.st_uid != ::getuid()) {
    return base::error("La carpeta de la instancia pertenece a otro usuario: " + dir.string());
  }
  ::chmod(dir.c_str(), 0700);

  const fs::path lock_path = dir / "instance.lock";
  const fs::path socket_path = dir / "instance.sock";
  // flock belongs to the open file description, so a descriptor inherited by a child program would
  // keep the lock after this process ends; O_CLOEXEC prevents that. The file itself is left on
  // disk, since only the lock on it matters.
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) {
    return base::error("No se pudo abrir el archivo de bloqueo: " + base::system_error_text(errno));
  }
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
    auto listener = listen_on(socket_path);
    if (!listener.ok()) return listener.error();
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake)
      return base::error("No se pudo crear el aviso de parada: " + base::system_error_text(errno));
    // The lock moves into the guard and is held for its lifetime. On the error returns above, the
    // local descriptor closes and frees it.
    std::unique_ptr<SingleInstanceGuard> guard = std::make_unique<PosixSingleInstanceGuard>(
        std::move(lock), std::move(*listener), std::move(wake), socket_path,
        std::move(on_activate));
    return SingleInstanceOutcome{std::move(guard)};
  }
  // EWOULDBLOCK means another process holds the lock; anything else is a real failure.
  if (errno != EWOULDBLOCK) {
    return base::error("No se pudo tomar el archivo de bloqueo: " + base::system_error_text(errno));
  }
  // The running instance may still be starting and not listening yet.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (notify_running(socket_path)) return SingleInstanceOutcome{OtherInstanceNotified{}};
    clock.sleep_for(std::chrono::milliseconds(100));
  }
  return base::error("Norquill ya está abierto, pero no respondió.");
}

}  // namespace talmora::platform
