#pragma once
// A manual clock that counts the sleeps begun on it, so a test can move time by one
// period and wait until the sleeping thread has done its work and slept again. A sleep
// is counted under the same lock that fixes its deadline: time moved after a test saw
// the count always reaches that sleep.

#include <condition_variable>
#include <functional>
#include <mutex>

#include "talmora/base/clock.hpp"

namespace talmora::desktop::test_support {

class SteppingClock final : public base::Clock {
 public:
  TimePoint now() const override {
    std::lock_guard lock(mutex_);
    return start_ + elapsed_;
  }
  WallTime wall_now() const override { return WallTime{} + std::chrono::hours(24 * 365 * 56); }
  bool sleep_for(Duration d, std::stop_token stop = {}) override {
    std::stop_callback wake(stop, [this] {
      std::lock_guard lock(mutex_);
      cv_.notify_all();
    });
    std::unique_lock lock(mutex_);
    const auto deadline = elapsed_ + d;
    ++sleeps_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return elapsed_ >= deadline || stop.stop_requested(); });
    return elapsed_ >= deadline;
  }
  bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                  TimePoint deadline, const std::function<bool()>& pred,
                  std::stop_token stop = {}) override {
    while (!pred()) {
      if (stop.stop_requested() || now() >= deadline) return pred();
      cv.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
  }

  // Sleeps begun so far.
  int sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }
  // Waits (real time, at most 5 s) until at least n sleeps have begun.
  bool wait_for_sleeps(int n) const {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return sleeps_ >= n; });
  }
  void advance(Duration d) {
    std::lock_guard lock(mutex_);
    elapsed_ += d;
    cv_.notify_all();
  }
  // Moves time by d and waits until one more sleep has begun.
  bool step(Duration d) {
    const int before = sleeps();
    advance(d);
    return wait_for_sleeps(before + 1);
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  TimePoint start_ = TimePoint{} + std::chrono::hours(1);
  Duration elapsed_{};
  int sleeps_ = 0;
};

// Polls a condition on the real clock until it holds or five seconds pass.
inline bool eventually(const std::function<bool()>& check) {
  auto& clock = base::system_clock();
  const auto deadline = clock.now() + std::chrono::seconds(5);
  while (!check()) {
    if (clock.now() >= deadline) return false;
    clock.sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace talmora::desktop::test_support
