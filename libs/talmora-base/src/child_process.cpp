#include "talmora/base/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "talmora/base/file_io.hpp"

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

namespace talmora::base {
namespace {

// Everything the forked child needs, built before the fork: between fork and exec
// the child may only make async-signal-safe calls, so it must not allocate.
struct PreparedCommand {
  std::string program;
  std::string working_dir;
  std::vector<std::string> arg_storage;
  std::vector<char*> argv;
};

struct Spawned {
  pid_t pid = -1;
  UniqueFd pidfd;
};

[[noreturn]] void fail_in_child(int report_fd, int err) {
  ssize_t ignored = ::write(report_fd, &err, sizeof err);
  (void)ignored;
  ::_exit(127);
}

// The watchdog's whole program: wait for the end of the life pipe on its standard
// input, then kill its own process group, which is the child's.
constexpr char kWatchdogScript[] = "read -r line; kill -s KILL 0";

[[noreturn]] void run_watchdog(int life_fd) {
  if (life_fd != 0 && ::dup2(life_fd, 0) < 0) ::_exit(127);
  int null_fd = ::open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
  }
  // Above all the life pipe's writing end, which the program alone may hold.
  ::close_range(3, ~0U, 0);
  if (::chdir("/") != 0) {
    // Any folder will do; the root only keeps no other one in use.
  }
  // A small program of its own, so that the copy of the parent's memory that this
  // fork holds is let go.
  const char* argv[] = {"sh", "-c", kWatchdogScript, nullptr};
  const char* envp[] = {nullptr};
  ::execve("/bin/sh", const_cast<char* const*>(argv), const_cast<char* const*>(envp));
  char byte = 0;
  while (::read(0, &byte, 1) != 0 && errno == EINTR) {
  }
  ::kill(0, SIGKILL);
  ::_exit(127);
}

// Starts a watchdog in the child's process group that kills the group when the
// program ends in any way: PR_SET_PDEATHSIG reaches the child alone, not what it
// starts. The watchdog is forked twice so that it is no child of the command (whose
// own wait() must not see it). Without a watchdog the child still runs.
void start_watchdog(int life_fd) {
  if (life_fd < 0) return;
  pid_t middle = ::_Fork();
  if (middle == 0) {
    if (::_Fork() == 0) run_watchdog(life_fd);
    ::_exit(0);
  }
  if (middle > 0) {
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

[[noreturn]] void exec_in_child(const PreparedCommand& cmd, int report_fd, pid_t parent,
                                int life_fd) {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &dfl, nullptr);

  if (::setsid() < 0) fail_in_child(report_fd, errno);
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail_in_child(report_fd, errno);
  // The spawner thread may have ended between fork and prctl; then no signal comes.
  if (::getppid() != parent) ::_exit(127);
  start_watchdog(life_fd);

  int null_fd = ::open("/dev/null", O_RDWR);
  if (null_fd < 0) fail_in_child(report_fd, errno);
  for (int fd = 0; fd <= 2; ++fd) {
    if (::dup2(null_fd, fd) < 0) fail_in_child(report_fd, errno);
  }
  if (null_fd > 2) ::close(null_fd);
  if (!cmd.working_dir.empty() && ::chdir(cmd.working_dir.c_str()) != 0) {
    fail_in_child(report_fd, errno);
  }
  // Descriptors the program opened without O_CLOEXEC must not reach the child.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execv(cmd.program.c_str(), cmd.argv.data());
  fail_in_child(report_fd, errno);
}

Result<Spawned> fork_child(const PreparedCommand& cmd, int life_fd) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return error(system_error_text(errno));
  UniqueFd report_read(pipe_fds[0]);
  UniqueFd report_write(pipe_fds[1]);
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) exec_in_child(cmd, report_write.get(), parent, life_fd);
  if (pid < 0) return error(system_error_text(errno));
  report_write.reset();

  UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  int pidfd_errno = errno;

  // The report pipe closes at exec (success) or carries the errno of the step that
  // failed.
  int child_errno = 0;
  ssize_t got = 0;
  do {
    got = ::read(report_read.get(), &child_errno, sizeof child_errno);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof child_errno) || !pidfd) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return error(system_error_text(got == static_cast<ssize_t>(sizeof child_errno) ? child_errno
                                                                                   : pidfd_errno));
  }
  return Spawned{pid, std::move(pidfd)};
}

// The one thread that forks children. PR_SET_PDEATHSIG fires when the thread that
// forked a child ends, so this thread lives as long as the program.
//
// It also keeps the life pipe: the program holds its writing end (close-on-exec, so
// no child keeps it), every watchdog its reading end. When the program ends, however
// it ends, the kernel closes the writing end and the watchdogs read the end of file.
class Spawner {
 public:
  Spawner() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      life_read_.reset(fds[0]);
      life_write_.reset(fds[1]);
    }
  }

  Result<Spawned> spawn(const PreparedCommand& cmd) {
    Job job{&cmd, {}};
    auto result = job.done.get_future();
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(&job);
    }
    ready_.notify_one();
    return result.get();
  }

 private:
  struct Job {
    const PreparedCommand* command;
    std::promise<Result<Spawned>> done;
  };

  void run(std::stop_token stop) {
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock lock(mutex_);
        if (!ready_.wait(lock, stop, [&] { return !queue_.empty(); })) return;
        job = queue_.front();
        queue_.pop_front();
      }
      try {
        job->done.set_value(fork_child(*job->command, life_read_.get()));
      } catch (...) {
        job->done.set_value(error("no se pudo iniciar el proceso"));
      }
    }
  }

  UniqueFd life_read_;
  UniqueFd life_write_;
  std::mutex mutex_;
  std::condition_variable_any ready_;
  std::deque<Job*> queue_;
  std::jthread thread_{[this](std::stop_token stop) { run(stop); }};
};

Spawner& spawner() {
  static Spawner instance;
  return instance;
}

std::optional<ChildExit> exit_from(const siginfo_t& info) {
  if (info.si_pid == 0) return std::nullopt;
  ChildExit out;
  if (info.si_code == CLD_EXITED) {
    out.code = info.si_status;
  } else {
    out.signal = info.si_status;
  }
  return out;
}

}  // namespace

Result<ChildProcess> ChildProcess::start(const ChildCommand& command) {
  PreparedCommand cmd;
  std::error_code ec;
  cmd.program = command.program.is_relative() ? std::filesystem::absolute(command.program, ec)
                                              : command.program;
  if (ec) return library_error(system_error_text(ec.value()), ec.message());
  cmd.working_dir = command.working_dir;
  cmd.arg_storage.reserve(command.args.size() + 1);
  cmd.arg_storage.push_back(command.program.string());
  for (const auto& a : command.args) cmd.arg_storage.push_back(a);
  for (auto& a : cmd.arg_storage) cmd.argv.push_back(a.data());
  cmd.argv.push_back(nullptr);

  auto spawned = spawner().spawn(cmd);
  if (!spawned) return spawned.error();
  return ChildProcess(spawned->pid, std::move(spawned->pidfd));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidfd_(std::move(other.pidfd_)),
      exit_(std::move(other.exit_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    close();
    pid_ = std::exchange(other.pid_, -1);
    pidfd_ = std::move(other.pidfd_);
    exit_ = std::move(other.exit_);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  close();
}

Status ChildProcess::kill() {
  if (pid_ <= 0) return error(system_error_text(ESRCH));
  // The group id is the child's pid (it leads its own session). The unreaped child
  // keeps that id from being reused.
  if (::kill(-pid_, SIGKILL) != 0) return error(system_error_text(errno));
  return {};
}

Result<std::optional<ChildExit>> ChildProcess::try_wait() {
  if (exit_) return exit_;
  if (!pidfd_) return error(system_error_text(ECHILD));
  siginfo_t info{};
  // WNOWAIT leaves the child a zombie until close(), which keeps its ids reserved.
  if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_.get()), &info,
               WEXITED | WNOHANG | WNOWAIT) != 0) {
    return error(system_error_text(errno));
  }
  exit_ = exit_from(info);
  return exit_;
}

Result<ChildExit> ChildProcess::wait() {
  if (exit_) return *exit_;
  if (!pidfd_) return error(system_error_text(ECHILD));
  for (;;) {
    pollfd p{pidfd_.get(), POLLIN, 0};
    int n = ::poll(&p, 1, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return error(system_error_text(errno));
    break;
  }
  auto ended = try_wait();
  if (!ended) return ended.error();
  if (!*ended) return error(system_error_text(EAGAIN));
  return **ended;
}

void ChildProcess::close() {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGKILL);
  if (pidfd_) {
    siginfo_t info{};
    while (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_.get()), &info,
                    WEXITED) != 0 &&
           errno == EINTR) {
    }
  }
  pidfd_.reset();
  pid_ = -1;
}

}  // namespace talmora::base
