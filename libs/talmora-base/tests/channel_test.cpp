/*
 * Checks the life of a channel from both ends: order of items, closing by the last sender, refusal
 * after the receiver is gone, and timed waits. A ManualClock drives the waits, so time passes only
 * when a test advances it.
 */
#include "talmora/base/channel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace talmora::base {
namespace {

TEST(ChannelTest, ItemsArriveInOrderAndTheEndComesAfterTheLastSender) {
  auto [tx, rx] = make_channel<std::string>();
  Sender<std::string> copy = tx;
  EXPECT_TRUE(tx.send("uno"));
  EXPECT_TRUE(copy.send("dos"));
  tx.reset();
  EXPECT_FALSE(rx.senders_gone()) << "a copy still holds the channel";
  copy.reset();
  EXPECT_TRUE(rx.senders_gone());
  EXPECT_EQ(rx.recv(), "uno");
  EXPECT_EQ(rx.recv(), "dos");
  // Items sent before the close are still delivered; only then does recv report the end.
  EXPECT_EQ(rx.recv(), std::nullopt);
}

TEST(ChannelTest, ASendAfterTheReceiverIsGoneIsRefused) {
  auto [tx, rx] = make_channel<int>();
  { auto gone = std::move(rx); }
  EXPECT_TRUE(tx.closed());
  EXPECT_FALSE(tx.send(1));
  EXPECT_FALSE(Sender<int>().send(1)) << "an unconnected sender";
}

TEST(ChannelTest, TimedWaitsTellATimeOutFromAClosedChannel) {
  ManualClock clock;
  auto [tx, rx] = make_channel<int>();
  std::jthread waiter([&, &rx = rx] {
    auto got = rx.recv_for(clock, std::chrono::seconds(5));
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message, kChannelTimedOut);
  });
  // The waiter must be waiting before time moves, or its five seconds would start from the later
  // time and the test would hang.
  ASSERT_TRUE(clock.wait_for_waiters(1));
  clock.advance(std::chrono::milliseconds(4999));
  EXPECT_EQ(clock.waiters(), 1) << "still waiting just before the limit";
  clock.advance(std::chrono::milliseconds(1));
  waiter.join();

  tx.send(7);
  auto item = rx.recv_for(clock, std::chrono::seconds(5));
  ASSERT_TRUE(item.ok());
  EXPECT_EQ(*item, 7);

  std::jthread closer([&, &tx = tx] {
    // The reset comes once the main thread is waiting, so it has to wake a wait in progress.
    clock.wait_for_waiters(1);
    tx.reset();
  });
  auto closed = rx.recv_for(clock, std::chrono::seconds(5));
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.error().message, kChannelClosed);
}

}  // namespace
}  // namespace talmora::base
