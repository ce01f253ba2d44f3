#pragma once
// A child process that several threads may reach and stop: the owner and any other
// holder share it by reference counting, and its own lock orders a stop from one
// thread with a stop or a wait from another. The child ends when it is stopped or
// when the last reference goes.
//
// Thread safety: every member may be called from any thread.

#include <memory>
#include <mutex>

#include "talmora/base/child_process.hpp"

namespace talmora::base {

class SharedChild {
 public:
  explicit SharedChild(ChildProcess child) : child_(std::move(child)) {}

  // Kills the child's group and waits for the child to end; errors are ignored, so a
  // second stop, or a stop after the child ended, is harmless.
  void stop();

  // The child's exit when it has ended, nothing while it runs. Never blocks.
  Result<std::optional<ChildExit>> try_wait();

  pid_t pid() const;

 private:
  mutable std::mutex mutex_;
  ChildProcess child_;
};

using SharedChildHandle = std::shared_ptr<SharedChild>;

inline SharedChildHandle share_child(ChildProcess child) {
  return std::make_shared<SharedChild>(std::move(child));
}

}  // namespace talmora::base
