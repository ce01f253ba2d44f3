#pragma once
// The injectable clock: every sleep, time-out and tick of the program goes through
// it, so tests can run the real timings on a ManualClock without waiting.
// All members are safe to call from any thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

namespace talmora::base {

class Clock {
 public:
  using Duration = std::chrono::steady_clock::duration;
  using TimePoint = std::chrono::steady_clock::time_point;
  using WallTime = std::chrono::system_clock::time_point;

  virtual ~Clock() = default;

  virtual TimePoint now() const = 0;
  virtual WallTime wall_now() const = 0;

  // Sleeps for d; returns false when the stop token cut the sleep short.
  virtual bool sleep_for(Duration d, std::stop_token stop = {}) = 0;

  // Waits on cv (with lock held) until pred() holds, the deadline passes or a stop is
  // requested; returns pred(). Whoever changes what pred reads must notify cv.
  virtual bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          TimePoint deadline, const std::function<bool()>& pred,
                          std::stop_token stop = {}) = 0;

  bool wait_for(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Duration d,
                const std::function<bool()>& pred, std::stop_token stop = {}) {
    return wait_until(lock, cv, now() + d, pred, stop);
  }
};

// The real clock, shared by the whole program.
Clock& system_clock();

// A clock that moves only when a test advances it. Sleepers and waiters wake when
// time reaches their deadline.
class ManualClock : public Clock {
 public:
  explicit ManualClock(TimePoint start = TimePoint{} + std::chrono::hours(1),
                       WallTime wall_start = WallTime{} + std::chrono::hours(24 * 365 * 56));

  TimePoint now() const override;
  WallTime wall_now() const override;
  bool sleep_for(Duration d, std::stop_token stop = {}) override;
  bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                  TimePoint deadline, const std::function<bool()>& pred,
                  std::stop_token stop = {}) override;

  void advance(Duration d);
  // How many threads are asleep or waiting on this clock now.
  int waiters() const;
  // Blocks (in real time, at most `limit`) until at least n threads wait on the clock.
  bool wait_for_waiters(int n, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Duration elapsed_{};
  TimePoint start_;
  WallTime wall_start_;
  int waiters_ = 0;
};

}  // namespace talmora::base
