/*
 * Shows the dictation bubble near the text caret and keeps it there while a dictation runs.
 * follow_caret starts a thread that places, shows and then moves the window, and returns the flag
 * that hide later sets to end it. hide closes the bubble at once or, if a notice is on it, leaves
 * that to a second thread after a delay. mutex_ guards the two thread objects and window_mutex_
 * the decision to show or hide, while the dictation_ counter tells a late hide that a newer
 * dictation has begun.
 */
#include "talmora/desktop/dictation/bubble.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "talmora/inject/locate/caret_location.hpp"

namespace talmora::desktop {

namespace {

// Logical pixels.
constexpr double kWidth = 420;
// Like the other sizes here, multiplied by the monitor's scale before use, since positions are in
// physical pixels.
constexpr double kHeight = 76;
constexpr double kMargin = 8;
constexpr double kCaretLead = 24;
constexpr double kBottomGap = 48;

constexpr auto kFollowPeriod = std::chrono::milliseconds(300);
constexpr auto kNoticeLinger = std::chrono::milliseconds(4500);
// In physical pixels, unlike the sizes above, as it is compared with window positions.
constexpr int32_t kMoveThreshold = 2;

// Converting a double outside the int32_t range is undefined, so such values stop at the limits
// and NaN becomes 0.
int32_t to_pixel(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// The pages of our own windows report their caret to the shell; other programs are
// asked through the accessibility layer, which never asks our own windows.
std::optional<platform::ScreenRect> caret_now(platform::Shell& shell,
                                              const inject::Desktop& desktop) {
  if (auto own = shell.focused_caret()) return own;
  return inject::caret_rect(desktop);
}

std::optional<platform::ScreenRect> foreground_rect(const inject::Desktop& desktop) {
  if (!desktop.foreground) return std::nullopt;
  return inject::foreground_window_rect(desktop);
}

}  // namespace

std::optional<MonitorArea> monitor_at(platform::Shell& shell, double x, double y) {
  auto m = platform::monitor_at(shell.monitors(), x, y);
  if (!m) return std::nullopt;
  return MonitorArea{m->work_area, m->scale};
}

// With a caret the bubble goes below it, or above it when there is no room. On a 1920x1040 work
// area at scale 1, a 20-high caret at (1000, 500) gives (976, 528); at y 1000 the bubble would end
// at 1104, so it moves up to 916. Without a caret it sits centred near the bottom of the monitor
// with the foreground window, or else the cursor. nullopt means no monitor or point was found.
std::optional<platform::PhysicalPoint> bubble_position(platform::Shell& shell,
                                                       const inject::Desktop& desktop,
                                                       std::optional<platform::ScreenRect> caret) {
  double x = 0, y = 0;
  if (caret) {
    auto m = monitor_at(shell, caret->x, caret->y + caret->height / 2);
    if (!m) return std::nullopt;
    const double s = m->scale;
    const auto& a = m->work_area;
    const double left = a.x + kMargin * s;
    // Keeps the upper bound from falling below the lower one on a work area narrower than the
    // bubble, which std::clamp does not allow.
    const double right = std::max(left, a.x + a.width - kWidth * s - kMargin * s);
    x = std::clamp(caret->x - kCaretLead * s, left, right);
    const double below = caret->y + caret->height + kMargin * s;
    y = below + kHeight * s <= a.y + a.height ? below
                                              : std::max(caret->y - kMargin * s - kHeight * s, a.y);
  } else {
    std::optional<std::pair<double, double>> point;
    if (auto front = foreground_rect(desktop)) {
      point = {front->x + front->width / 2, front->y + front->height / 2};
    } else if (auto cursor = shell.cursor_position()) {
      point = {double(cursor->x), double(cursor->y)};
    }
    if (!point) return std::nullopt;
    auto m = monitor_at(shell, point->first, point->second);
    if (!m) return std::nullopt;
    const double s = m->scale;
    const auto& a = m->work_area;
    x = a.x + (a.width - kWidth * s) / 2;
    y = a.y + a.height - kHeight * s - kBottomGap * s;
  }
  return platform::PhysicalPoint{to_pixel(x), to_pixel(y)};
}

Bubble::Bubble(BubbleContext context) : context_(std::move(context)) {}

Bubble::~Bubble() = default;

// Call once per dictation and pass the returned flag to hide. The old follower is joined under
// mutex_, which cannot deadlock because follow never takes that lock.
StopFlag Bubble::follow_caret() {
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(mutex_);
  // Raised before the new thread starts, so a late hide still pending from the last dictation
  // finds another number and leaves the window alone.
  dictation_.fetch_add(1);
  if (follow_thread_.joinable()) {
    follow_thread_.request_stop();
    follow_thread_.join();
  }
  follow_thread_ = std::jthread([this, stop](std::stop_token token) { follow(stop, token); });
  return stop;
}

void Bubble::hide(const StopFlag& stop) {
  // Set before window_mutex_ is taken: a follower that has not shown the window yet sees the flag
  // under that lock and does not show it, and one that has is hidden afterwards.
  if (stop) stop->store(true);
  const bool linger = context_.flags.notice_shown && context_.flags.notice_shown->load();
  {
    std::lock_guard lock(mutex_);
    if (follow_thread_.joinable()) follow_thread_.request_stop();
    if (linger) {
      if (late_hide_thread_.joinable()) {
        late_hide_thread_.request_stop();
        // hide_later takes only window_mutex_, so waiting for it under mutex_ is not circular.
        late_hide_thread_.join();
      }
      const uint64_t dictation = dictation_.load();
      late_hide_thread_ =
          std::jthread([this, dictation](std::stop_token token) { hide_later(dictation, token); });
    }
  }
  if (!linger) {
    std::lock_guard lock(window_mutex_);
    hide_now();
  }
  if (context_.flags.dictation_busy) context_.flags.dictation_busy->store(false);
  const bool paused = context_.flags.shortcut_paused && context_.flags.shortcut_paused->load();
  if (!paused && context_.set_tray_ready) context_.set_tray_ready();
}

void Bubble::hide_now() {
  if (auto window = context_.shell->window("bubble")) {
    (void)window->show_without_activation(false);
  }
}

// Woken early by a stop request, it returns without hiding. Otherwise it hides only if nothing is
// being captured or processed and no new dictation has started since hide was called.
void Bubble::hide_later(uint64_t dictation, std::stop_token token) {
  if (!context_.clock->sleep_for(kNoticeLinger, token)) return;
  std::lock_guard lock(window_mutex_);
  const auto& f = context_.flags;
  if ((f.capture_running && f.capture_running->load()) ||
      (f.dictation_busy && f.dictation_busy->load()) || dictation_.load() != dictation) {
    return;
  }
  hide_now();
}

void Bubble::follow(const StopFlag& stop, std::stop_token token) {
  auto window = context_.shell->window("bubble");
  if (!window) return;
  const inject::Desktop& desktop = context_.desktop;
  std::optional<platform::PhysicalPoint> last;
  {
    // Under the lock that hide takes: a dictation that ended meanwhile is not shown.
    std::lock_guard lock(window_mutex_);
    if (!stop->load()) {
      if (auto at =
              bubble_position(*context_.shell, desktop, caret_now(*context_.shell, desktop))) {
        (void)window->set_position(*at);
        last = at;
      }
      (void)window->show_without_activation(true);
    }
  }
  while (context_.clock->sleep_for(kFollowPeriod, token) && !stop->load()) {
    auto caret = caret_now(*context_.shell, desktop);
    // A caret lost for a moment leaves the bubble where it is. Until a first position has been
    // found, the fallback of bubble_position is tried on each round.
    if (!caret && last) continue;
    auto at = bubble_position(*context_.shell, desktop, caret);
    if (!at) continue;
    // Measured from the last place the bubble was put, so slow drift adds up: 2 pixels are
    // ignored, 3 move it. The 64-bit difference cannot overflow.
    if (!last || std::abs(int64_t{at->x} - last->x) > kMoveThreshold ||
        std::abs(int64_t{at->y} - last->y) > kMoveThreshold) {
      (void)window->set_position(*at);
      last = at;
    }
  }
}

}  // namespace talmora::desktop
