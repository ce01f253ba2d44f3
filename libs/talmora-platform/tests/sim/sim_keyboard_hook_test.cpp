#include "talmora/platform/sim/sim_keyboard_hook.hpp"

#include <gtest/gtest.h>

namespace talmora::platform::sim {
namespace {

// Holds left Ctrl back; passes it on a second press of anything, replays it on release.
class HoldingSink : public KeyboardHookSink {
 public:
  KeyboardHook* hook = nullptr;
  std::vector<base::Clock::TimePoint> ticks;
  int clicks = 0;
  bool ticking = false;

  KeyDisposition on_key(const RawKeyEvent& e) override {
    if (e.synthetic) return KeyDisposition::kPass;
    if (e.key == vk::kLeftControl && e.down) return KeyDisposition::kSwallow;
    if (e.key == vk::kLeftControl && !e.down) {
      hook->replay({{vk::kLeftControl, true}, {vk::kLeftControl, false}});
      return KeyDisposition::kSwallow;
    }
    return KeyDisposition::kPass;
  }
  void on_mouse_button() override { ++clicks; }
  void on_tick(base::Clock::TimePoint now) override { ticks.push_back(now); }
  bool wants_ticks() const override { return ticking; }
};

TEST(SimKeyboardHookTest, HeldKeysReachTheApplicationOnlyWhenPassedOrReplayed) {
  base::ManualClock clock;
  HoldingSink sink;
  SimKeyboardHook hook(sink, {{vk::kLeftControl, vk::kEscape}}, clock);
  sink.hook = &hook;

  hook.press(vk::kLeftControl);
  clock.advance(std::chrono::milliseconds(80));
  hook.release(vk::kLeftControl);
  hook.press('C');
  hook.press(vk::kEscape);  // held, and passed by the sink

  const std::vector<KeyStroke> expected = {
      {vk::kLeftControl, true}, {vk::kLeftControl, false}, {'C', true}, {vk::kEscape, true}};
  EXPECT_EQ(hook.delivered(), expected);

  const auto seen = hook.seen();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_TRUE(seen[0].event.held);
  EXPECT_EQ(seen[0].disposition, KeyDisposition::kSwallow);
  // The replay comes back through the hook as our own, before the release's answer.
  EXPECT_TRUE(seen[1].event.synthetic);
  EXPECT_FALSE(seen[1].event.held);
  EXPECT_EQ(seen[3].event.key, vk::kLeftControl);
  EXPECT_FALSE(seen[3].event.down);
  EXPECT_EQ(seen[3].event.time - seen[0].event.time, std::chrono::milliseconds(80));
  EXPECT_FALSE(seen[4].event.held);

  hook.set_held_keys({});
  hook.clear_records();
  hook.press(vk::kLeftControl);
  EXPECT_FALSE(hook.seen().at(0).event.held) << "no longer held";
  EXPECT_EQ(hook.delivered(), (std::vector<KeyStroke>{{vk::kLeftControl, true}}));

  hook.click();
  EXPECT_EQ(sink.clicks, 1);
  // Ticks run the sink's timer only when asked for or while it wants them.
  hook.tick();
  EXPECT_TRUE(sink.ticks.empty());
  hook.request_tick();
  hook.tick();
  hook.tick();
  ASSERT_EQ(sink.ticks.size(), 1u);
  sink.ticking = true;
  clock.advance(std::chrono::milliseconds(20));
  hook.tick();
  ASSERT_EQ(sink.ticks.size(), 2u);
  EXPECT_EQ(sink.ticks[1] - sink.ticks[0], std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace talmora::platform::sim
