/*
 * Checks place_main_window against a fake window: it is to shrink the content until content, frame
 * and a scaled margin fit the work area, then centre. The first test runs a table of sizes and
 * compares the recorded resizes and centrings; the second leaves out the monitor or makes a size
 * read fail and expects no change at all. Sizes are physical pixels, and a resize gives the
 * content size without the frame.
 */
#include "talmora/desktop/shell/main_window.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace talmora::desktop {
namespace {

using platform::MonitorInfo;
using platform::PhysicalPoint;
using platform::PhysicalSize;

// A window whose sizes and monitor the test sets; it records what placement did.
class FakeWindow final : public platform::WebWindow {
 public:
  std::optional<MonitorInfo> monitor;
  PhysicalSize inner;
  PhysicalSize frame;
  bool fail_reads = false;
  std::vector<PhysicalSize> resized;
  int centred = 0;

  const std::string& label() const override { return label_; }
  base::Status set_title(const std::string&) override { return {}; }
  base::Status show() override { return {}; }
  base::Status hide() override { return {}; }
  base::Status show_without_activation(bool) override { return {}; }
  base::Status set_focus() override { return {}; }
  base::Status unminimize() override { return {}; }
  base::Result<bool> is_visible() override { return true; }
  // Answers with an error, so a placement that set coordinates itself would not get its move; what
  // the tests count is calls to center().
  base::Status set_position(PhysicalPoint) override { return base::error("no se mueve"); }
  base::Status set_inner_size(PhysicalSize size) override {
    resized.push_back(size);
    // Kept as the new size so that a later inner_size() or outer_size() sees the resize.
    inner = size;
    return {};
  }
  base::Result<PhysicalPoint> outer_position() override { return PhysicalPoint{}; }
  base::Result<PhysicalSize> inner_size() override {
    // Fails only this read; outer_size() still answers, from the same fields.
    if (fail_reads) return base::error("sin tamaño");
    return inner;
  }
  base::Result<PhysicalSize> outer_size() override {
    return PhysicalSize{inner.width + frame.width, inner.height + frame.height};
  }
  base::Status center() override {
    ++centred;
    return {};
  }
  base::Result<std::optional<MonitorInfo>> current_monitor() override { return monitor; }
  base::Status set_ignore_cursor_events(bool) override { return {}; }

 private:
  std::string label_ = "main";
};

// The first rectangle is 40 taller than the work area, so measuring against the wrong one shows:
// the first case below would give 720 - 39 - 16 = 665 high instead of 625.
MonitorInfo monitor(double work_w, double work_h, double scale) {
  return {{0, 0, work_w, work_h + 40}, {0, 0, work_w, work_h}, scale, true};
}

TEST(PlaceMainWindow, ShrinksToTheWorkAreaLessFrameAndMarginThenCentres) {
  struct Case {
    const char* name;
    MonitorInfo monitor;
    PhysicalSize inner, frame;
    std::vector<PhysicalSize> resized;
  };
  // The margin is 16 times the scale. The first case allows 1280 - 16 - 16 = 1248 wide, so 1100
  // stays, and 680 - 39 - 16 = 625 high, so 720 shrinks. In the last, 10 - 39 - 16 is negative and
  // the size stops at 0.
  const Case cases[] = {
      {"too tall at scale 1", monitor(1280, 680, 1.0), {1100, 720}, {16, 39}, {{1100, 625}}},
      {"fits at scale 1.5: only centred", monitor(2560, 1400, 1.5), {1650, 1080}, {0, 45}, {}},
      // margin 24 at scale 1.5: allowed 1600 - 24 = 1576 wide, 1000 - 45 - 24 = 931 high
      {"both too large at scale 1.5",
       monitor(1600, 1000, 1.5),
       {1650, 1080},
       {0, 45},
       {{1576, 931}}},
      {"work area smaller than the frame", monitor(10, 10, 1.0), {900, 600}, {16, 39}, {{0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWindow window;
    window.monitor = c.monitor;
    window.inner = c.inner;
    window.frame = c.frame;
    place_main_window(window);
    EXPECT_EQ(window.resized, c.resized);
    // Centred exactly once, also where nothing had to be resized.
    EXPECT_EQ(window.centred, 1);
  }
}

TEST(PlaceMainWindow, LeavesTheWindowAloneWithoutMonitorOrSizes) {
  FakeWindow no_monitor;
  no_monitor.inner = {1100, 720};
  place_main_window(no_monitor);
  EXPECT_TRUE(no_monitor.resized.empty());
  EXPECT_EQ(no_monitor.centred, 0);

  FakeWindow unreadable;
  // Too small for 1100 × 720, so a readable window would have been resized here; the empty list is
  // due to the failed read.
  unreadable.monitor = monitor(800, 600, 1.0);
  unreadable.inner = {1100, 720};
  unreadable.fail_reads = true;
  place_main_window(unreadable);
  EXPECT_TRUE(unreadable.resized.empty());
  EXPECT_EQ(unreadable.centred, 0);
}

}  // namespace
}  // namespace talmora::desktop
