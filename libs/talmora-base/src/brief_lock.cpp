#include "talmora/base/brief_lock.hpp"

#include <thread>

namespace talmora::base {

namespace {

// Spins with the processor's pause hint first, then gives the processor away.
constexpr int kSpins = 1000;
constexpr int kYields = 100;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

bool BriefLock::try_lock() {
  int expected = 0;
  return state_.compare_exchange_strong(expected, 1, std::memory_order_acquire);
}

void BriefLock::lock() {
  for (int i = 0; i < kSpins + kYields; ++i) {
    if (state_.load(std::memory_order_relaxed) == 0 && try_lock()) return;
    if (i < kSpins) {
      relax();
    } else {
      std::this_thread::yield();
    }
  }
  // Marked as having sleepers, so that the unlock wakes one.
  while (state_.exchange(2, std::memory_order_acquire) != 0) {
    state_.wait(2, std::memory_order_relaxed);
  }
}

void BriefLock::unlock() {
  if (state_.exchange(0, std::memory_order_release) == 2) state_.notify_one();
}

}  // namespace talmora::base
