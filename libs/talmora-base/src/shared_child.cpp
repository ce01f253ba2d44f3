/*
 * Guards one child process with a mutex; stop holds it from the kill until the wait returns.
 */
#include "talmora/base/shared_child.hpp"

namespace talmora::base {

void SharedChild::stop() {
  std::lock_guard lock(mutex_);
  (void)child_.kill();
  (void)child_.wait();
}

Result<std::optional<ChildExit>> SharedChild::try_wait() {
  std::lock_guard lock(mutex_);
  return child_.try_wait();
}

pid_t SharedChild::pid() const {
  std::lock_guard lock(mutex_);
  return child_.pid();
}

}  // namespace talmora::base
