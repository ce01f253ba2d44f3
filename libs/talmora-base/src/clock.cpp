#include "talmora/base/clock.hpp"

#include <thread>

namespace talmora::base {
namespace {

class SystemClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  WallTime wall_now() const override { return std::chrono::system_clock::now(); }

  bool sleep_for(Duration d, std::stop_token stop) override {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    return !cv.wait_for(lock, stop, d, [] { return false; }) && !stop.stop_requested();
  }

  bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                  TimePoint deadline, const std::function<bool()>& pred,
                  std::stop_token stop) override {
    if (!stop.stop_possible()) return cv.wait_until(lock, deadline, pred);
    // The stop callback notifies under the waiter's mutex, so a stop cannot slip in
    // between the waiter's look at the token and its wait. The callback is registered
    // and removed with that mutex free: it runs at once when the stop already came,
    // and its removal waits for a run under way on the thread that asked to stop.
    std::mutex& mutex = *lock.mutex();
    lock.unlock();
    {
      std::stop_callback wake(stop, [&] {
        std::lock_guard notifying(mutex);
        cv.notify_all();
      });
      lock.lock();
      while (!pred() && !stop.stop_requested()) {
        if (cv.wait_until(lock, deadline) == std::cv_status::timeout) break;
      }
      lock.unlock();
    }
    lock.lock();
    return pred();
  }
};

// Real-time slice a manual waiter sleeps between looks at its condition: state
// changes guarded by another mutex cannot notify our own condition variable.
constexpr auto kPollSlice = std::chrono::milliseconds(1);

}  // namespace

Clock& system_clock() {
  // Never destroyed: a thread may still wait on the clock while exit() runs the static
  // destructors (Xlib ends the program that way when the display is lost).
  union Holder {
    Holder() : clock() {}
    ~Holder() {}
    SystemClock clock;
  };
  static Holder holder;
  return holder.clock;
}

ManualClock::ManualClock(TimePoint start, WallTime wall_start)
    : start_(start), wall_start_(wall_start) {}

Clock::TimePoint ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return start_ + elapsed_;
}

Clock::WallTime ManualClock::wall_now() const {
  std::lock_guard lock(mutex_);
  return wall_start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed_);
}

bool ManualClock::sleep_for(Duration d, std::stop_token stop) {
  // The callback takes the clock's lock, so it is registered before the lock is held
  // and removed after it is released: it runs at once when the stop already came,
  // and its removal waits for a run under way on the thread that asked to stop.
  std::stop_callback wake(stop, [this] {
    std::lock_guard l(mutex_);
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  TimePoint deadline = start_ + elapsed_ + d;
  ++waiters_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return start_ + elapsed_ >= deadline || stop.stop_requested(); });
  --waiters_;
  changed_.notify_all();
  return !stop.stop_requested() || start_ + elapsed_ >= deadline;
}

bool ManualClock::wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                             TimePoint deadline, const std::function<bool()>& pred,
                             std::stop_token stop) {
  {
    std::lock_guard l(mutex_);
    ++waiters_;
    changed_.notify_all();
  }
  bool result = false;
  for (;;) {
    if (pred()) {
      result = true;
      break;
    }
    if (stop.stop_requested() || now() >= deadline) {
      result = pred();
      break;
    }
    cv.wait_for(lock, kPollSlice);
  }
  std::lock_guard l(mutex_);
  --waiters_;
  changed_.notify_all();
  return result;
}

void ManualClock::advance(Duration d) {
  std::lock_guard lock(mutex_);
  elapsed_ += d;
  changed_.notify_all();
}

int ManualClock::waiters() const {
  std::lock_guard lock(mutex_);
  return waiters_;
}

bool ManualClock::wait_for_waiters(int n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return waiters_ >= n; });
}

}  // namespace talmora::base
