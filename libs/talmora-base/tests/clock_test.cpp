#include "talmora/base/clock.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace talmora::base {
namespace {

using namespace std::chrono_literals;

TEST(ManualClock, SleeperWakesOnlyWhenTimeReachesDeadline) {
  ManualClock clock;
  std::atomic<bool> woke{false};
  std::jthread sleeper([&] {
    clock.sleep_for(10s);
    woke = true;
  });
  ASSERT_TRUE(clock.wait_for_waiters(1));
  clock.advance(9s);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(woke);
  clock.advance(1s);
  sleeper.join();
  EXPECT_TRUE(woke);
}

TEST(ManualClock, StopCutsSleepShort) {
  ManualClock clock;
  bool completed = true;
  std::jthread sleeper([&](std::stop_token st) { completed = clock.sleep_for(1h, st); });
  ASSERT_TRUE(clock.wait_for_waiters(1));
  sleeper.request_stop();
  sleeper.join();
  EXPECT_FALSE(completed);
}

TEST(ManualClock, StopAlreadyRequestedOrRequestedAtTheWakeDoesNotHang) {
  // A worker loop whose stop came between two sleeps: the next sleep ends at once.
  ManualClock clock;
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_FALSE(clock.sleep_for(1h, stopped.get_token()));

  // A stop requested while the deadline is reached: whichever wins, nobody waits on
  // the other forever.
  for (int round = 0; round < 200; ++round) {
    std::jthread sleeper([&](std::stop_token st) { clock.sleep_for(1s, st); });
    ASSERT_TRUE(clock.wait_for_waiters(1));
    std::jthread advancer([&] { clock.advance(1s); });
    sleeper.request_stop();
  }
}

TEST(ManualClock, WaitUntilSeesPredicateOrDeadline) {
  ManualClock clock;
  std::mutex m;
  std::condition_variable cv;
  bool ready = false;
  bool result = true;
  std::jthread waiter([&] {
    std::unique_lock lock(m);
    result = clock.wait_for(lock, cv, 5s, [&] { return ready; });
  });
  ASSERT_TRUE(clock.wait_for_waiters(1));
  clock.advance(5s);
  waiter.join();
  EXPECT_FALSE(result);

  std::jthread waiter2([&] {
    std::unique_lock lock(m);
    result = clock.wait_for(lock, cv, 5s, [&] { return ready; });
  });
  ASSERT_TRUE(clock.wait_for_waiters(1));
  {
    std::lock_guard lock(m);
    ready = true;
  }
  cv.notify_all();
  waiter2.join();
  EXPECT_TRUE(result);
}

TEST(SystemClock, WaitEndsWhenStopIsRequested) {
  // However the stop falls against the waiter's steps (before it waits, while it
  // waits, already requested), the wait ends at once and not at its deadline.
  std::mutex m;
  std::condition_variable cv;
  for (int round = 0; round < 300; ++round) {
    std::stop_source source;
    if (round % 3 == 0) source.request_stop();
    std::atomic<bool> result{true};
    std::jthread waiter([&] {
      std::unique_lock lock(m);
      result = system_clock().wait_for(
          lock, cv, 1h, [] { return false; }, source.get_token());
    });
    if (round % 3 == 1) std::this_thread::yield();
    source.request_stop();
    waiter.join();
    EXPECT_FALSE(result);
  }
}

TEST(SystemClock, SleepIsInterruptible) {
  std::jthread sleeper([](std::stop_token st) { EXPECT_FALSE(system_clock().sleep_for(1h, st)); });
  std::this_thread::sleep_for(10ms);
}

}  // namespace
}  // namespace talmora::base
