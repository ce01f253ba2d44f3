// The listener over the sim hook and a manual clock: timed key events go in, and the
// test reads what the focused application received, the events sent and how much of
// it counted as the user's input. Time moves in the hook's 20 ms ticks.

#include "talmora/core/hotkey/hotkey_listener.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>

#include "talmora/core/hotkey/input_activity.hpp"
#include "talmora/platform/sim/sim_keyboard_hook.hpp"

namespace talmora::core {
namespace {

using platform::KeyStroke;
using platform::VirtualKey;
using platform::sim::SimKeyboardHook;
namespace vk = platform::vk;
using std::chrono::milliseconds;

constexpr VirtualKey kCtrl = vk::kLeftControl;
constexpr VirtualKey kWin = vk::kLeftWin;
constexpr VirtualKey kEsc = vk::kEscape;

// kPress, kRelease and kClick stand for the user's input, while kOwnKey goes through the hook's
// replay, the path of the program's own keys. kDelivered does nothing to the hook; it checks the
// count in mid-case.
enum class Op { kPress, kRelease, kOwnKey, kClick, kArm, kDisarm, kDelivered };

struct Step {
  // Counted from the start of the case and never falling from step to step, since the test only
  // moves the clock forward.
  int at_ms;
  Op op;
  VirtualKey key = 0;  // for kDelivered: how many keys the application has by now
};

struct ChordCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<KeyStroke> delivered;
  std::vector<HotkeyEvent> events;
  // Not simply the length of delivered: a lone Ctrl tap delivers two strokes but counts once, and
  // own keys are delivered without counting.
  uint64_t counted;
};

constexpr HotkeyEvent kPressed = HotkeyEvent::kPressed;
constexpr HotkeyEvent kReleased = HotkeyEvent::kReleased;
constexpr HotkeyEvent kCancel = HotkeyEvent::kCancel;

KeyStroke down(VirtualKey k) {
  return {k, true};
}
KeyStroke up(VirtualKey k) {
  return {k, false};
}

const std::vector<ChordCase> kChordCases = {
    // The chord itself: either key first, within the window; neither key is seen.
    {"CtrlThenWinWithin50ms",
     {{0, Op::kPress, kCtrl},
      {50, Op::kPress, kWin},
      {400, Op::kRelease, kWin},
      {420, Op::kRelease, kCtrl}},
     {},
     {kPressed, kReleased},
     0},
    {"WinThenCtrlAfter100msAndCtrlLetGoFirst",
     {{0, Op::kPress, kWin},
      {100, Op::kPress, kCtrl},
      {300, Op::kRelease, kCtrl},
      {340, Op::kRelease, kWin}},
     {},
     {kPressed, kReleased},
     0},
    {"AutoRepeatOfEitherKeyIsSwallowedWithoutASecondPressed",
     {{0, Op::kPress, kCtrl},
      {30, Op::kPress, kCtrl},
      {60, Op::kPress, kWin},
      {100, Op::kPress, kCtrl},
      {130, Op::kPress, kWin},
      {160, Op::kRelease, kWin},
      {190, Op::kPress, kCtrl},
      {220, Op::kRelease, kCtrl}},
     {},
     {kPressed, kReleased},
     0},
    {"AnotherKeyDuringTheChordReachesTheApplication",
     {{0, Op::kPress, kCtrl},
      {40, Op::kPress, kWin},
      {100, Op::kPress, 'A'},
      {120, Op::kRelease, 'A'},
      {200, Op::kRelease, kWin},
      {220, Op::kRelease, kCtrl}},
     {down('A'), up('A')},
     {kPressed, kReleased},
     2},
    {"WhileReleasingANewPressOfTheKeyLetGoFirstPasses",
     {{0, Op::kPress, kCtrl},
      {20, Op::kPress, kWin},
      {100, Op::kRelease, kWin},
      {150, Op::kPress, kWin},
      {200, Op::kRelease, kCtrl},
      {250, Op::kRelease, kWin}},
     {down(kWin), up(kWin)},
     {kPressed, kReleased},
     2},
    // A lone chord key: replayed when the next key comes, or at the first tick past
    // the window; the replay counts as input, the hold check alone does not.
    {"LoneCtrlTapIsReplayedWholeAtItsRelease",
     {{0, Op::kPress, kCtrl}, {80, Op::kDelivered, 0}, {80, Op::kRelease, kCtrl}},
     {down(kCtrl), up(kCtrl)},
     {},
     1},
    {"LoneCtrlHeldReachesTheSystemAtTheFirstTickPast120ms",
     {{0, Op::kPress, kCtrl},
      {120, Op::kDelivered, 0},
      {140, Op::kDelivered, 1},
      {300, Op::kRelease, kCtrl}},
     {down(kCtrl), up(kCtrl)},
     {},
     1},
    {"CtrlThenCIsReplayedInOrderAndTheRestPasses",
     {{0, Op::kPress, kCtrl},
      {30, Op::kPress, 'C'},
      {60, Op::kRelease, 'C'},
      {90, Op::kRelease, kCtrl}},
     {down(kCtrl), down('C'), up('C'), up(kCtrl)},
     {},
     3},
    {"KeyBetweenTicksPastTheWindowIsReplayedAfterTheHeldKey",
     {{0, Op::kPress, kCtrl},
      {130, Op::kPress, 'A'},
      {150, Op::kRelease, 'A'},
      {170, Op::kRelease, kCtrl}},
     {down(kCtrl), down('A'), up('A'), up(kCtrl)},
     {},
     3},
    {"OtherChordKeyPastTheWindowLetsTheFirstGoAndIsHeldInItsTurn",
     {{0, Op::kPress, kCtrl},
      {130, Op::kPress, kWin},
      {160, Op::kRelease, kWin},
      {170, Op::kRelease, kCtrl}},
     {down(kCtrl), down(kWin), up(kWin), up(kCtrl)},
     {},
     3},
    {"RightCtrlAndRightWinAreNotTheChord",
     {{0, Op::kPress, vk::kRightControl},
      {20, Op::kPress, vk::kRightWin},
      {40, Op::kRelease, vk::kRightWin},
      {60, Op::kRelease, vk::kRightControl}},
     {down(vk::kRightControl), down(vk::kRightWin), up(vk::kRightWin), up(vk::kRightControl)},
     {},
     4},
    // Escape: taken as Cancel only while armed (held from the next tick on).
    {"EscapeArmedSendsCancelForEachPressAndIsHidden",
     {{0, Op::kArm},
      {20, Op::kPress, kEsc},
      {50, Op::kPress, kEsc},
      {80, Op::kRelease, kEsc},
      {100, Op::kDisarm}},
     {},
     {kCancel, kCancel},
     0},
    {"EscapeNotArmedPassesAndCounts",
     {{0, Op::kPress, kEsc}, {30, Op::kRelease, kEsc}},
     {down(kEsc), up(kEsc)},
     {},
     2},
    // The program's own keys are not looked at: they neither break a chord nor count.
    {"OwnKeysDuringAHeldKeyLeaveTheChordAlone",
     {{0, Op::kPress, kCtrl},
      {30, Op::kOwnKey, 'X'},
      {60, Op::kPress, kWin},
      {90, Op::kRelease, kCtrl},
      {100, Op::kRelease, kWin}},
     {down('X'), up('X')},
     {kPressed, kReleased},
     0},
    {"MouseButtonPressesCount", {{0, Op::kClick}, {10, Op::kClick}}, {}, {}, 2},
};

class ChordTableTest : public ::testing::TestWithParam<ChordCase> {};

// Runs one case on its own clock and listener. Delivered keys, count and events are compared at
// the end, so a case also fails on anything extra, such as a second kPressed from auto-repeat.
TEST_P(ChordTableTest, KeysEventsAndInputCount) {
  const ChordCase& c = GetParam();
  base::ManualClock clock;
  // Set by the factory below and owned by the listener, so it may be used only after the start
  // succeeded and while the listener lives.
  SimKeyboardHook* sim = nullptr;
  auto listener = start_hotkey_listener(
      HotkeyChord{kCtrl, kWin, milliseconds(120)},
      [&](platform::KeyboardHookSink& sink, platform::KeyboardHookOptions options,
          base::Clock& hook_clock) -> base::Result<std::unique_ptr<platform::KeyboardHook>> {
        // The stepping loop below ticks by hand every 20 ms, so the listener must ask for that
        // same interval or the table's times would not hold.
        EXPECT_EQ(options.tick_interval, milliseconds(20));
        auto hook = std::make_unique<SimKeyboardHook>(sink, std::move(options), hook_clock);
        sim = hook.get();
        return std::unique_ptr<platform::KeyboardHook>(std::move(hook));
      },
      clock);
  ASSERT_TRUE(listener.ok()) << listener.error().message;

  const auto start = clock.now();
  int elapsed = 0;
  // The counter is global and keeps growing from case to case, so only the difference belongs to
  // this one.
  const uint64_t before = input_activity_count.load();
  for (const Step& s : c.steps) {
    while (elapsed < s.at_ms) {
      // Ticks stay on multiples of 20 whatever the step times. From 40 to a step at 50 the clock
      // moves 10 ms without a tick; the next move goes to 60 and ticks there.
      const int next_tick = (elapsed / 20 + 1) * 20;
      const int to = std::min(next_tick, s.at_ms);
      clock.advance(milliseconds(to - elapsed));
      elapsed = to;
      // A tick due at the time of a step runs before that step. That is why a Ctrl pressed at 0 is
      // still held in the check at 120, after the tick at exactly 120 ms, and delivered in the
      // check at 140.
      if (elapsed % 20 == 0) sim->tick();
    }
    ASSERT_EQ(clock.now() - start, milliseconds(s.at_ms));
    switch (s.op) {
      case Op::kPress:
        sim->press(s.key);
        break;
      case Op::kRelease:
        sim->release(s.key);
        break;
      case Op::kOwnKey:
        // Both strokes go in as one replay, so the chord logic must ignore a press as well as a
        // release.
        sim->replay({down(s.key), up(s.key)});
        break;
      case Op::kClick:
        sim->click();
        break;
      case Op::kArm:
        escape_armed = true;
        break;
      case Op::kDisarm:
        escape_armed = false;
        break;
      case Op::kDelivered:
        // The key field is reused as a number here: {140, Op::kDelivered, 1} expects one stroke by
        // 140 ms.
        EXPECT_EQ(sim->delivered().size(), s.key) << "at " << s.at_ms << " ms";
        break;
    }
  }
  // The flag is global too; a case that leaves it armed would make Escape a cancel in the next
  // one.
  escape_armed = false;
  EXPECT_EQ(sim->delivered(), c.delivered);
  EXPECT_EQ(input_activity_count.load() - before, c.counted);

  std::vector<HotkeyEvent> events;
  while (auto e = listener->events().try_recv()) events.push_back(*e);
  EXPECT_EQ(events, c.events);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Chord, ChordTableTest, ::testing::ValuesIn(kChordCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talmora::core

namespace talmora::core {
namespace {

// A hook that tells when it is gone (its grabs with it).
class WatchedHook final : public platform::KeyboardHook {
 public:
  // Keeps only a reference, so the flag must outlive the hook, even one that is built late on the
  // hook thread.
  explicit WatchedHook(std::atomic<bool>& gone) : gone_(gone) {}
  ~WatchedHook() override { gone_ = true; }
  // The calls a listener makes on its hook do nothing here, as these tests look only at the hook's
  // lifetime.
  void set_held_keys(std::vector<VirtualKey>) override {}
  void replay(std::vector<KeyStroke>) override {}
  void request_tick() override {}

 private:
  std::atomic<bool>& gone_;
};

TEST(HotkeyListenerStartTest, FailuresOfTheHookThreadComeBackAsTheirTexts) {
  base::ManualClock clock;
  const HotkeyChord chord;
  auto refused = start_hotkey_listener(
      chord,
      [](auto&, auto, auto&) -> base::Result<std::unique_ptr<platform::KeyboardHook>> {
        // A returned error must reach the caller word for word, since its text already tells the
        // user what is missing.
        return base::error("El servidor X11 no ofrece XInput: no se puede escuchar el atajo.");
      },
      clock);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            "El servidor X11 no ofrece XInput: no se puede escuchar el atajo.");

  auto crashed = start_hotkey_listener(
      chord,
      [](auto&, auto, auto&) -> base::Result<std::unique_ptr<platform::KeyboardHook>> {
        // An exception is not passed on: the caller gets the text of the closed channel instead of
        // "boom", and the process goes on.
        throw std::runtime_error("boom");
      },
      clock);
  ASSERT_FALSE(crashed.ok());
  EXPECT_EQ(crashed.error().message, "channel is empty and sending half is closed");
}

// The factory is blocked until start_hotkey_listener has given up, then allowed to finish, so the
// hook arrives when nobody waits for it any more.
TEST(HotkeyListenerStartTest, AHookReadyAfterTheFiveSecondLimitIsRemovedAtOnce) {
  base::ManualClock clock;
  std::latch release(1);
  std::atomic<bool> built = false;
  std::atomic<bool> gone = false;
  // start_hotkey_listener blocks the test's own thread, so a second one has to move the clock. It
  // is declared after the clock and therefore joined before the clock is destroyed.
  std::jthread mover([&] {
    // Time moved before the wait has begun would not count towards its limit, and the start would
    // then never time out.
    ASSERT_TRUE(clock.wait_for_waiters(1));
    clock.advance(milliseconds(4999));
    // At 4999 ms the caller must still be waiting; the last millisecond brings the total to
    // exactly 5000 and ends the wait.
    EXPECT_EQ(clock.waiters(), 1) << "still waiting just before the limit";
    clock.advance(milliseconds(1));
  });
  auto late = start_hotkey_listener(
      HotkeyChord{},
      [&](auto&, auto, auto&) -> base::Result<std::unique_ptr<platform::KeyboardHook>> {
        // The latch opens only after the timeout has been checked below, which makes the hook late
        // on every run.
        release.wait();
        built = true;
        return std::unique_ptr<platform::KeyboardHook>(std::make_unique<WatchedHook>(gone));
      },
      clock);
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().message, "timed out waiting on channel");
  release.count_down();
  // Polls in real time, up to 500 times 20 ms or about 10 s, because the hook thread runs freely
  // once released. Waiting here also keeps the local flags alive while that thread still writes to
  // them.
  for (int i = 0; i < 500 && !gone; ++i) base::system_clock().sleep_for(milliseconds(20));
  EXPECT_TRUE(built);
  EXPECT_TRUE(gone) << "the late hook must not keep the shortcut from the desktop";
}

TEST(HotkeyListenerStartTest, StoppingTheListenerRemovesTheHookAndEndsTheEvents) {
  base::ManualClock clock;
  std::atomic<bool> gone = false;
  auto listener = start_hotkey_listener(
      HotkeyChord{},
      [&](auto&, auto, auto&) -> base::Result<std::unique_ptr<platform::KeyboardHook>> {
        return std::unique_ptr<platform::KeyboardHook>(std::make_unique<WatchedHook>(gone));
      },
      clock);
  ASSERT_TRUE(listener.ok()) << listener.error().message;
  // The receiving end is moved out so that it can still be read after the listener is gone.
  auto events = std::move(listener->events());
  // Shows that the hook outlives the start, so the later change of the flag comes from stopping
  // the listener.
  EXPECT_FALSE(gone);
  { auto stopped = std::move(listener.value()); }
  // Checked without polling: the listener's destructor must not return before the hook has been
  // destroyed.
  EXPECT_TRUE(gone);
  // recv waits for an event or the end of the channel, so an empty result shows that the sending
  // side is closed; were it still open, the test would hang here.
  EXPECT_EQ(events.recv(), std::nullopt);
}

}  // namespace
}  // namespace talmora::core
