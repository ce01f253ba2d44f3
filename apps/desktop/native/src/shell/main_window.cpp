/*
 * Shrinks the window, if needed, so that it fits the monitor's work area together with its frame
 * and a margin, then centres it. If the monitor or a size can't be read, the window stays as it
 * is.
 */
#include "talmora/desktop/shell/main_window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace talmora::desktop {

namespace {

int64_t less_or_zero(int64_t a, int64_t b) {
  return std::max<int64_t>(a - b, 0);
}

}  // namespace

void place_main_window(platform::WebWindow& window) {
  auto monitor = window.current_monitor();
  auto outer = window.outer_size();
  auto inner = window.inner_size();
  if (!monitor.ok() || !outer.ok() || !inner.ok() || !monitor.value()) return;
  const platform::MonitorInfo& m = *monitor.value();

  const double scaled = std::round(16.0 * m.scale);  // halves away from zero
  // A scale of 1.5 gives a margin of 24. NaN is replaced and the range clamped before the cast,
  // because converting a double that doesn't fit the integer type is undefined.
  const int64_t margin = int64_t(std::clamp(std::isnan(scaled) ? 0.0 : scaled, 0.0, 4294967295.0));
  const int64_t frame_w = less_or_zero(outer->width, inner->width);
  const int64_t frame_h = less_or_zero(outer->height, inner->height);
  // With a 1280x720 work area, a margin of 16 and a frame 30 high, the limit is 1264x674, so an
  // 1100x720 window becomes 1100x674.
  const int64_t allowed_w = less_or_zero(int64_t(m.work_area.width), frame_w + margin);
  const int64_t allowed_h = less_or_zero(int64_t(m.work_area.height), frame_h + margin);
  const int64_t w = inner->width;
  const int64_t h = inner->height;
  if (w > allowed_w || h > allowed_h) {
    (void)window.set_inner_size(
        {uint32_t(std::min(w, allowed_w)), uint32_t(std::min(h, allowed_h))});
  }
  (void)window.center();
}

}  // namespace talmora::desktop
