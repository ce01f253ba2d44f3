#pragma once
// A lock for work of a few microseconds that many threads want at once: a waiter spins
// for a while before it sleeps, since waking a sleeping thread costs far more than the
// work itself.

#include <atomic>

namespace talmora::base {

class BriefLock {
 public:
  BriefLock() = default;
  BriefLock(const BriefLock&) = delete;
  BriefLock& operator=(const BriefLock&) = delete;

  void lock();
  bool try_lock();
  void unlock();

 private:
  // 0 free, 1 held, 2 held and someone may sleep on it.
  std::atomic<int> state_{0};
};

}  // namespace talmora::base
