/*
 * Raises real signals in the test process and checks that a watch turns them into callbacks, that
 * a second watch is refused meanwhile, and that destruction restores the earlier handling.
 */
#include "talmora/base/termination_signal.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace talmora::base {
namespace {

using namespace std::chrono_literals;

// Polls because the callback need not have run when raise returns.
bool within_five_seconds(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

TEST(TerminationWatch, TermAndIntReachTheCallbackInsteadOfEndingTheProcess) {
  std::atomic<int> calls{0};
  {
    TerminationWatch watch([&] { calls.fetch_add(1); });
    ASSERT_TRUE(watch.started());
    TerminationWatch second([] {});
    EXPECT_FALSE(second.started());
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(within_five_seconds([&] { return calls.load() == 1; }));
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_TRUE(within_five_seconds([&] { return calls.load() == 2; }));
  }
  // Once the watch is gone the earlier handling is back: here an ignored signal.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGTERM, &ignore, &before), 0);
  {
    TerminationWatch again([&] { calls.fetch_add(10); });
    ASSERT_TRUE(again.started());
  }
  // A handler left installed would add 10 here, and the default action would end the process;
  // ignored, the count stays 2.
  ASSERT_EQ(::raise(SIGTERM), 0);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(calls.load(), 2);
  ::sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
}  // namespace talmora::base
