/*
 * Turns SIGTERM and SIGINT into calls of a callback on an ordinary thread. The handler only writes
 * one byte to a pipe; the watch's thread blocks on the other end and runs the callback for each
 * signal byte it reads. The global signal_pipe gives the handler its descriptor and also marks
 * that a watch is running.
 */
#include "talmora/base/termination_signal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "talmora/base/file_io.hpp"

namespace talmora::base {
namespace {

constexpr char kSignalled = 's';
constexpr char kStop = 'q';
constexpr int kSignals[] = {SIGTERM, SIGINT};

std::atomic<int> signal_pipe{-1};
struct sigaction previous[2];

void on_signal(int) {
  // The handler can interrupt code that is about to read errno, and write may change it.
  const int saved = errno;
  const int fd = signal_pipe.load();
  if (fd >= 0) (void)!::write(fd, &kSignalled, 1);
  errno = saved;
}

}  // namespace

TerminationWatch::TerminationWatch(std::function<void()> callback)
    : on_signal_(std::move(callback)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    started_ = error(system_error_text(errno));
    return;
  }
  read_end_.reset(fds[0]);
  write_end_.reset(fds[1]);
  int expected = -1;
  // Claimed before the handlers are installed. A watch that loses here has no thread, so its
  // destructor leaves the other's handlers alone.
  if (!signal_pipe.compare_exchange_strong(expected, fds[1])) {
    started_ = error("another termination watch is running");
    return;
  }
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &action, &previous[i]);
  thread_ = std::jthread([this] { watch(); });
}

TerminationWatch::~TerminationWatch() {
  if (!thread_.joinable()) return;
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
  signal_pipe.store(-1);
  (void)!::write(write_end_.get(), &kStop, 1);
  thread_.join();
}

void TerminationWatch::watch() {
  while (true) {
    char byte = 0;
    const ssize_t n = ::read(read_end_.get(), &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == kStop) return;
    try {
      on_signal_();
    } catch (...) {
      // Nothing may leave the watch's thread; the next signal is still heard.
    }
  }
}

}  // namespace talmora::base
