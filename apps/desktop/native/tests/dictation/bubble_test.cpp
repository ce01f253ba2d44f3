/*
 * Checks where the dictation bubble is placed and how it follows the caret, on a simulated shell
 * and desktop. The position tests call bubble_position directly with fixed monitors. The follow
 * tests run a Bubble whose background work sleeps on a stepping clock: a test changes the desktop,
 * steps the clock, and reads the window state once the follower sleeps again. Waiting for that
 * sleep is what keeps the reads from racing with the follower.
 */
#include "talmora/desktop/dictation/bubble.hpp"

#include <gtest/gtest.h>

#include "stepping_clock.hpp"
#include "talmora/desktop/dictation/floating_window.hpp"
#include "talmora/platform/sim/sim_desktop.hpp"
#include "talmora/platform/sim/sim_shell.hpp"

namespace talmora::desktop {
namespace {

using platform::Elevation;
using platform::MonitorInfo;
using platform::PhysicalPoint;
using platform::ScreenRect;
using platform::sim::SimDesktop;
using platform::sim::SimShell;
using platform::sim::SimWindow;

// Side by side: scale 1 (a 40-pixel panel at the bottom), 1.5 and 2.
const std::vector<MonitorInfo> kMonitors = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true},
    {{1920, 0, 2880, 1620}, {1920, 0, 2880, 1620}, 1.5, false},
    {{4800, 0, 3840, 2160}, {4800, 0, 3840, 2160}, 2.0, false},
    // A very low work area
    {{0, 2000, 800, 100}, {0, 2000, 800, 100}, 1.0, false},
};

// `expected` is the bubble's top left corner in physical pixels; nullopt stands for no position at
// all.
struct PositionCase {
  std::string name;
  std::optional<ScreenRect> caret;
  std::optional<PhysicalPoint> expected;
};

class BubblePosition : public testing::TestWithParam<PositionCase> {};

TEST_P(BubblePosition, NextToTheCaretInsideTheWorkArea) {
  SimShell shell({}, kMonitors);
  SimDesktop sim;
  EXPECT_EQ(bubble_position(shell, inject::Desktop{&sim, &sim}, GetParam().caret),
            GetParam().expected);
}

// At scale 1 the bubble is 420x76 and goes 24 left of the caret and 8 below it: (500, 300) with
// height 20 gives (476, 328). It stays 8 inside the side edges, so the right limit is 1920 - 420 -
// 8 = 1492. When there is no room below it goes above, 1020 - 8 - 76 = 936, but not higher than
// the top of the work area. All these lengths grow with the monitor's scale.
INSTANTIATE_TEST_SUITE_P(
    Cases, BubblePosition,
    testing::Values(
        PositionCase{"below_and_left_of_the_caret", ScreenRect{500, 300, 1, 20},
                     PhysicalPoint{476, 328}},
        PositionCase{"halves_round_away_from_zero", ScreenRect{500.5, 300.5, 1, 20},
                     PhysicalPoint{477, 329}},
        PositionCase{"left_edge", ScreenRect{2, 300, 1, 20}, PhysicalPoint{8, 328}},
        PositionCase{"right_edge", ScreenRect{1915, 300, 1, 20}, PhysicalPoint{1492, 328}},
        // 1030 + 20 + 8 + 76 passes the panel at 1040: above the caret
        PositionCase{"bottom_edge", ScreenRect{500, 1020, 1, 20}, PhysicalPoint{476, 936}},
        PositionCase{"bottom_exactly_fits", ScreenRect{500, 936, 1, 20}, PhysicalPoint{476, 964}},
        PositionCase{"low_work_area_sticks_to_its_top", ScreenRect{300, 2040, 1, 20},
                     PhysicalPoint{276, 2000}},
        // scale 1.5: margins of 12, 36 and 114 pixels of height
        PositionCase{"scale_1_5", ScreenRect{2500, 500, 1, 30}, PhysicalPoint{2464, 542}},
        PositionCase{"scale_1_5_left_edge", ScreenRect{1921, 500, 1, 30}, PhysicalPoint{1932, 542}},
        PositionCase{"scale_1_5_right_edge", ScreenRect{4790, 500, 1, 30},
                     PhysicalPoint{4158, 542}},
        PositionCase{"scale_2_bottom_edge", ScreenRect{5000, 2100, 2, 40},
                     PhysicalPoint{4952, 1932}},
        PositionCase{"scale_2_top_left", ScreenRect{4800, 0, 2, 40}, PhysicalPoint{4816, 56}}),
    [](const auto& info) { return info.param.name; });

TEST(BubblePosition, WithoutACaretCentredLowOnTheMonitorOfTheWindowInFrontOrOfThePointer) {
  SimShell shell({}, kMonitors);
  SimDesktop sim;
  const inject::Desktop desktop{&sim, &sim};
  // No caret, no window in front and no known pointer leave nothing to choose a monitor by.
  EXPECT_EQ(bubble_position(shell, desktop, std::nullopt), std::nullopt);

  shell.set_cursor(PhysicalPoint{2000, 100});
  // The pointer is on the 1.5 monitor, where the bubble is 630 wide: 1920 + (2880 - 630) / 2 =
  // 3045. Its top is 1620 - 114 - 72 = 1434, a gap of 48 scaled pixels below it.
  EXPECT_EQ(bubble_position(shell, desktop, std::nullopt), (PhysicalPoint{3045, 1434}));

  sim.add_window(SimWindow{1, 100, "gedit", Elevation::kNo, {100, 100, 400, 300}});
  sim.focus(1);
  // The focused window now wins over the pointer, which is still on the other monitor: (1920 -
  // 420) / 2 = 750 and 1040 - 76 - 48 = 916.
  EXPECT_EQ(bubble_position(shell, desktop, std::nullopt), (PhysicalPoint{750, 916}));

  SimShell no_monitors({}, {});
  // Without monitors even a known caret gives no position.
  EXPECT_EQ(bubble_position(no_monitors, desktop, ScreenRect{1, 1, 1, 1}), std::nullopt);
}

// Holds all that a Bubble works on. The context stores pointers to these members, and each test
// makes its Bubble as a local, so the Bubble is gone before they are.
class BubbleFollow : public testing::Test {
 protected:
  BubbleFollow() {
    // The caret of an empty field stands at (110, 210), 16 pixels high.
    sim.add_window(editor_at(100));
    // Focusing this window takes the caret away, since it has no text field.
    SimWindow bare{2, 200, "xclock", Elevation::kNo, {0, 0, 50, 50}};
    bare.has_text_field = false;
    sim.add_window(bare);
    sim.focus(1);
    EXPECT_TRUE(create_bubble_window(shell).ok());
    context.shell = &shell;
    context.desktop = inject::Desktop{&sim, &sim};
    context.clock = &clock;
    context.flags = BubbleFlags{&notice_shown, &capture_running, &dictation_busy, &paused};
    context.set_tray_ready = [this] { ++tray_ready; };
  }
  // The id is the same each time, so adding the window again moves the editor; its caret stands at
  // x + 10.
  static SimWindow editor_at(double x) {
    return SimWindow{1, 100, "gedit", Elevation::kNo, {x, 200, 400, 300}};
  }
  platform::sim::SimWindowState bubble() { return *shell.window_state("bubble"); }

  SimShell shell{{}, kMonitors};
  SimDesktop sim;
  test_support::SteppingClock clock;
  // `dictation_busy` starts true, as during a dictation, so that a test can see hide() clear it.
  std::atomic<bool> notice_shown{false}, capture_running{false}, dictation_busy{true},
      paused{false};
  int tray_ready = 0;
  BubbleContext context;
};

TEST_F(BubbleFollow, TheWindowIsBuiltHiddenUnfocusableAndClickThrough) {
  auto state = bubble();
  EXPECT_FALSE(state.visible);
  EXPECT_TRUE(state.ignores_cursor);
  EXPECT_FALSE(state.options.focusable);
  EXPECT_TRUE(state.options.transparent);
  EXPECT_FALSE(state.options.decorations);
  EXPECT_TRUE(state.options.always_on_top);
  EXPECT_TRUE(state.options.skip_taskbar);
  EXPECT_EQ(state.title, "Norquill");
  ASSERT_TRUE(state.options.inner_size);
  EXPECT_EQ(state.options.inner_size->width, 420);
  EXPECT_EQ(state.options.inner_size->height, 76);
}

TEST_F(BubbleFollow, FollowsTheCaretOnlyWhenItMovedMoreThanTwoPixels) {
  Bubble b(context);
  auto stop = b.follow_caret();
  // The follower has finished its first round once it sleeps, so the state below is settled.
  ASSERT_TRUE(clock.wait_for_sleeps(1));
  EXPECT_TRUE(bubble().visible);
  EXPECT_FALSE(bubble().last_show_activated);
  // The caret at (110, 210) is 16 high: 110 - 24 = 86 and 210 + 16 + 8 = 234.
  EXPECT_EQ(bubble().position, (PhysicalPoint{86, 234}));

  sim.add_window(editor_at(102));  // 2 pixels: stays
  ASSERT_TRUE(clock.step(std::chrono::milliseconds(300)));
  EXPECT_EQ(bubble().position, (PhysicalPoint{86, 234}));
  // The distance counts from the caret the bubble was last placed at, 110, and not from the last
  // one seen, 112. Otherwise a caret that creeps along in small steps would leave the bubble
  // behind.
  sim.add_window(editor_at(103));  // 3 pixels from where it stands: moves
  ASSERT_TRUE(clock.step(std::chrono::milliseconds(300)));
  EXPECT_EQ(bubble().position, (PhysicalPoint{89, 234}));

  sim.focus(2);  // no caret any more: the bubble keeps its place
  ASSERT_TRUE(clock.step(std::chrono::milliseconds(300)));
  EXPECT_EQ(bubble().position, (PhysicalPoint{89, 234}));

  // With no notice shown, hide() takes the window away at once, clears the busy flag and makes the
  // tray ready.
  b.hide(stop);
  EXPECT_FALSE(bubble().visible);
  EXPECT_FALSE(dictation_busy);
  EXPECT_EQ(tray_ready, 1);
}

// A text box of our own window in front: the accessibility layer knows no caret there,
// the page reports it through the shell.
TEST_F(BubbleFollow, FollowsTheCaretThatOurOwnPageReports) {
  // The window in front has no text field, so the position can only come from the caret the shell
  // reports.
  sim.focus(2);
  shell.set_focused_caret(ScreenRect{500, 400, 1, 20});
  Bubble b(context);
  auto stop = b.follow_caret();
  ASSERT_TRUE(clock.wait_for_sleeps(1));
  EXPECT_EQ(bubble().position, (PhysicalPoint{476, 428}));

  shell.set_focused_caret(ScreenRect{600, 400, 1, 20});
  ASSERT_TRUE(clock.step(std::chrono::milliseconds(300)));
  EXPECT_EQ(bubble().position, (PhysicalPoint{576, 428}));

  // The box lost the focus to another program: its caret is followed again.
  shell.set_focused_caret(std::nullopt);
  sim.focus(1);
  ASSERT_TRUE(clock.step(std::chrono::milliseconds(300)));
  EXPECT_EQ(bubble().position, (PhysicalPoint{86, 234}));
  b.hide(stop);
}

TEST_F(BubbleFollow, ANoticeKeepsTheBubbleFourAndAHalfSecondsUnlessANewDictationBegan) {
  struct Case {
    std::string name;
    bool new_dictation;  // the shortcut was pressed again meanwhile
    bool busy_again;     // and that dictation has opened the microphone
    bool hidden;
  };
  for (const Case& c :
       {Case{"alone", false, false, true}, Case{"new_dictation_not_yet_busy", true, false, false},
        Case{"new_dictation_busy", true, true, false}}) {
    SCOPED_TRACE(c.name);
    dictation_busy = true;
    notice_shown = false;
    {
      Bubble b(context);
      // The clock is shared by the three cases and its count of sleeps runs on, so each wait is
      // relative to the count before it.
      const int before = clock.sleeps();
      auto stop = b.follow_caret();
      ASSERT_TRUE(clock.wait_for_sleeps(before + 1));
      notice_shown = true;
      // Read before hide(), because the late hide may fall asleep before the next line runs.
      const int sleeps = clock.sleeps();
      b.hide(stop);
      EXPECT_TRUE(bubble().visible);
      EXPECT_FALSE(dictation_busy);
      // The clock may move only after that sleep began; otherwise the 4500 ms would be counted
      // from a later time.
      ASSERT_TRUE(clock.wait_for_sleeps(sleeps + 1));  // the late hide sleeps
      if (c.new_dictation) {
        // Starting to follow again is enough to keep the bubble: the second case leaves the busy
        // flag false and still expects it visible.
        b.follow_caret();
        dictation_busy = c.busy_again;
      }
      // 4499 ms must not hide the bubble; the one millisecond more below completes the four and a
      // half seconds.
      clock.advance(std::chrono::milliseconds(4499));
      EXPECT_TRUE(bubble().visible);
      clock.advance(std::chrono::milliseconds(1));
    }  // joins the late hide, which has made its choice
    EXPECT_EQ(bubble().visible, !c.hidden);
  }
}

// While the shortcut is paused hide() still clears the busy flag and the window, but does not call
// set_tray_ready.
TEST_F(BubbleFollow, APausedShortcutKeepsTheTrayAsItIs) {
  paused = true;
  Bubble b(context);
  auto stop = b.follow_caret();
  b.hide(stop);
  EXPECT_EQ(tray_ready, 0);
  EXPECT_FALSE(dictation_busy);
  EXPECT_FALSE(bubble().visible);
}

}  // namespace
}  // namespace talmora::desktop
