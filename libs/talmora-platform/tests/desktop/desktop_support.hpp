#pragma once
// Shared by the desktop tests: they run only inside the X session that
// scripts/test.d/desktop.sh starts, and skip cleanly anywhere else.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>

#include "talmora/base/clock.hpp"

#define TALMORA_REQUIRE_DESKTOP()                                             \
  do {                                                                        \
    if (!std::getenv("DISPLAY") || !std::getenv("TALMORA_DESKTOP_SESSION")) { \
      GTEST_SKIP() << "needs the X session of scripts/test.d/desktop.sh";     \
    }                                                                         \
  } while (0)

namespace talmora::platform::testing {

// Something a test waits for, set from another thread.
template <class T>
class Mailbox {
 public:
  void put(T value) {
    {
      std::lock_guard lock(mutex_);
      value_ = std::move(value);
    }
    cv_.notify_all();
  }
  // Waits until pred(value) holds; answers the last value seen.
  std::optional<T> wait(const std::function<bool(const T&)>& pred,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    base::system_clock().wait_for(lock, cv_, limit,
                                  [&] { return value_.has_value() && pred(*value_); });
    return value_;
  }
  template <class F>
  void update(F&& f) {
    {
      std::lock_guard lock(mutex_);
      f(value_);
    }
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<T> value_;
};

// Polls a condition on the real clock until it holds or the limit passes.
inline bool eventually(const std::function<bool()>& check,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto& clock = base::system_clock();
  const auto deadline = clock.now() + limit;
  while (clock.now() < deadline) {
    if (check()) return true;
    clock.sleep_for(std::chrono::milliseconds(50));
  }
  return check();
}

}  // namespace talmora::platform::testing
