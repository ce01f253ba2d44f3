#pragma once
// Child processes that end with the program (Linux).
//
// Each child runs in a new session, so it has no controlling terminal and leads a
// process group of its own; its standard input, output and error are /dev/null
// and it inherits no other descriptor. Children are forked by one long-lived
// spawner thread that asks the kernel to SIGKILL them (PR_SET_PDEATHSIG) when that
// thread ends, which happens when the program ends in any way, a crash included.
//
// A ChildProcess is the child's kill-on-close job: closing it (or destroying it)
// kills every process still in the child's group and reaps the child. The child is
// tracked by a pidfd and is not reaped before the handle closes, so its pid and its
// group id cannot be reused by an unrelated process while the handle is open.
// Processes that leave the group themselves (setsid, setpgid) escape it.
//
// Thread safety: start() may be called from any thread; one ChildProcess is used by
// one thread at a time (its owner guards it with its own lock).

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "talmora/base/result.hpp"
#include "talmora/base/unique_fd.hpp"

namespace talmora::base {

struct ChildCommand {
  // The program file; not searched in PATH. A relative path is taken from the
  // caller's current folder.
  std::filesystem::path program;
  // The arguments after the program name.
  std::vector<std::string> args;
  // The child's working folder; the caller's when empty.
  std::filesystem::path working_dir;
};

struct ChildExit {
  std::optional<int> code;    // the exit code, when the child exited
  std::optional<int> signal;  // the signal number, when a signal ended it

  bool operator==(const ChildExit&) const = default;
};

class ChildProcess {
 public:
  // Starts the command. The error carries the system's text (program missing, not
  // executable, working folder missing, out of processes).
  static Result<ChildProcess> start(const ChildCommand& command);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }

  // Sends SIGKILL to every process of the child's group, the child included.
  Status kill();

  // The child's exit when it has ended, nothing while it runs. Never blocks.
  Result<std::optional<ChildExit>> try_wait();

  // Blocks until the child has ended and returns how.
  Result<ChildExit> wait();

  // Kills the group, reaps the child and lets go of it; closing twice is harmless.
  void close();

 private:
  ChildProcess(pid_t pid, UniqueFd pidfd) : pid_(pid), pidfd_(std::move(pidfd)) {}

  pid_t pid_ = -1;
  UniqueFd pidfd_;
  std::optional<ChildExit> exit_;
};

}  // namespace talmora::base
