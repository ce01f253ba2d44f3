/*
 * Process-wide input count and flags; storing a WatchedFlag sets the value first, then runs its
 * watcher under the mutex that watch also takes.
 */
#include "talmora/core/hotkey/input_activity.hpp"

namespace talmora::core {

void WatchedFlag::store(bool value) {
  value_.store(value);
  std::lock_guard lock(mutex_);
  if (watcher_) watcher_();
}

void WatchedFlag::watch(std::function<void()> watcher) {
  std::lock_guard lock(mutex_);
  watcher_ = std::move(watcher);
}

std::atomic<uint64_t> input_activity_count{0};
WatchedFlag escape_armed;
std::atomic<bool> chord_held{false};

}  // namespace talmora::core
