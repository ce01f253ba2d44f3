#include "talmora/inject/locate/caret_location.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "talmora/platform/sim/sim_desktop.hpp"

namespace talmora::inject {
namespace {

using platform::Elevation;
using platform::sim::SimDesktop;
using platform::sim::SimWindow;

constexpr uint64_t kEditorWindow = 1;

class Locate : public testing::Test {
 protected:
  Locate() {
    // Characters 8 x 16 pixels from (110, 210) on the screen.
    sim.add_window(SimWindow{kEditorWindow, 100, "gedit", Elevation::kNo, {100, 200, 400, 300}});
    sim.focus(kEditorWindow);
  }
  Desktop desktop() { return Desktop{&sim, &sim, nullptr, &clock}; }

  SimDesktop sim;
  base::ManualClock clock;
};

TEST_F(Locate, TextBeforeTheCaret) {
  struct Case {
    std::string field;
    size_t caret;
    std::optional<size_t> selection_end;
    std::string before;
  };
  const Case cases[] = {
      {"", 0, {}, ""},          {"Hola.", 0, {}, ""},
      {"Hola.", 5, {}, "ola."}, {"ñandú 😀", 7, {}, "dú 😀"},
      {"abcdef", 3, 6, "abc"},  // "def" selected: the text ends at the selection's start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    sim.set_field(kEditorWindow, c.field, c.caret, c.selection_end);
    EXPECT_EQ(text_before_caret(desktop(), 4), c.before);
  }
  // The caret rectangle stands at the selection's end.
  sim.set_field(kEditorWindow, "abcdef", 3, 6);
  EXPECT_EQ(caret_rect(desktop()), (ScreenRect{110 + 6 * 8, 210, 1, 16}));
}

// Answers nothing a given number of times, each unanswered call taking `cost` of the
// clock (a target that lets the query run into its time-out).
class SlowAccessibility final : public platform::Accessibility {
 public:
  SlowAccessibility(base::ManualClock& clock, int failures, base::Clock::Duration cost)
      : clock_(clock), failures_(failures), cost_(cost) {}
  std::atomic<int> calls{0};
  std::optional<platform::FocusedElement> focused_element() override { return {}; }
  std::optional<platform::CaretText> text_before_caret(int64_t) override {
    ++calls;
    if (calls <= failures_) {
      clock_.advance(cost_);
      return std::nullopt;
    }
    platform::CaretText out;
    out.text = "Hola.";
    return out;
  }
  std::optional<ScreenRect> caret_rect() override { return {}; }
  std::vector<ScreenRect> range_rects(const platform::FocusedElement&, int64_t, int64_t) override {
    return {};
  }

 private:
  base::ManualClock& clock_;
  int failures_;
  base::Clock::Duration cost_;
};

// Runs text_before_caret on a thread, moving the manual clock 60 ms after each
// unanswered query, once the reader sleeps.
std::optional<std::string> read_with_pauses(Desktop d, const SlowAccessibility& slow,
                                            base::ManualClock& clock) {
  std::optional<std::string> result;
  std::atomic<bool> done{false};
  std::jthread reader([&] {
    result = text_before_caret(d, 4);
    done = true;
  });
  int seen = 0;
  while (!done) {
    if (slow.calls > seen && clock.wait_for_waiters(1, std::chrono::milliseconds(20))) {
      seen = slow.calls;
      clock.advance(std::chrono::milliseconds(60));
    } else {
      base::system_clock().sleep_for(std::chrono::milliseconds(1));
    }
  }
  reader.join();
  return result;
}

TEST_F(Locate, AnUnreadableElementIsAskedFourTimesSixtyMillisecondsApart) {
  struct Case {
    int failures;
    std::chrono::milliseconds cost;
    std::optional<std::string> result;
    int calls;
  };
  const Case cases[] = {
      {0, std::chrono::milliseconds(0), "Hola.", 1},
      {3, std::chrono::milliseconds(0), "Hola.", 4},
      {4, std::chrono::milliseconds(0), std::nullopt, 4},
      // A hung target that runs into the time-out each time: not asked again once a
      // second has gone.
      {4, std::chrono::milliseconds(600), std::nullopt, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    SlowAccessibility slow(clock, c.failures, c.cost);
    Desktop d = desktop();
    d.accessibility = &slow;
    EXPECT_EQ(read_with_pauses(d, slow, clock), c.result);
    EXPECT_EQ(slow.calls, c.calls);
  }
}

TEST_F(Locate, RepeatedTermsMapToSuccessiveOccurrencesAndCaseIsIgnored) {
  sim.set_field(kEditorWindow, "Tiene fiebre y FIEBRE alta,\ndolor abdominal", 43);
  auto range = open_focused_text(desktop(), 37);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->start, 6);
  const auto rects = range_rectangles(desktop(), *range,
                                      {"fiebre", "fiebre", "ausente", "alta", "dolor abdominal"});
  ASSERT_EQ(rects.size(), 5u);
  EXPECT_EQ(rects[0], (std::vector<ScreenRect>{{110 + 6 * 8, 210, 6 * 8, 16}}));
  EXPECT_EQ(rects[1], (std::vector<ScreenRect>{{110 + 15 * 8, 210, 6 * 8, 16}}));
  EXPECT_TRUE(rects[2].empty());
  EXPECT_EQ(rects[3], (std::vector<ScreenRect>{{110 + 22 * 8, 210, 4 * 8, 16}}));
  EXPECT_EQ(rects[4], (std::vector<ScreenRect>{{110, 226, 15 * 8, 16}}));

  // A term that runs over a line break gets one rectangle per line.
  auto wrapped = range_rectangles(desktop(), *range, {"alta,\ndolor"});
  ASSERT_EQ(wrapped[0].size(), 2u);

  // Another window in front: the range's element is gone, nothing is found.
  sim.add_window(SimWindow{2, 200, "firefox", Elevation::kNo, {0, 0, 10, 10}});
  sim.focus(2);
  EXPECT_TRUE(range_rectangles(desktop(), *range, {"fiebre"})[0].empty());
  EXPECT_EQ(foreground_window_rect(desktop()), (ScreenRect{0, 0, 10, 10}));
}

}  // namespace
}  // namespace talmora::inject
