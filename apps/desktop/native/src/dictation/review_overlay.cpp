/*
 * Marks terms worth checking over text that was just typed. show starts a refresh thread, which
 * finds the terms' rectangles in the focused field, places the review window and sends it a
 * payload on each pass until the job's stop flag is set. hide sets that flag and clears the
 * overlay. emit_mutex_ covers checking the flag together with showing or clearing, so a late pass
 * cannot bring the overlay back; threads_mutex_ guards the thread handle.
 */
#include "talmora/desktop/dictation/review_overlay.hpp"

#include <cmath>

#include "talmora/base/secret.hpp"
#include "talmora/inject/locate/caret_location.hpp"
#include "talmora/text/terms/term_kind.hpp"

namespace talmora::desktop {

namespace {

constexpr auto kRefreshPeriod = std::chrono::milliseconds(400);
// The application may take in the last keys after the first read of the field: the text
// is read again on the next passes until it holds what was typed.
constexpr int kFieldReads = 5;

base::JsonValue empty_payload() {
  return base::JsonObject{{"text", ""}, {"items", base::JsonArray{}}};
}

void wipe(std::string& s) {
  base::wipe_memory(s.data(), s.size());
  s.clear();
}

void wipe(std::u32string& s) {
  base::wipe_memory(s.data(), s.size() * sizeof(char32_t));
  s.clear();
}

}  // namespace

// Covers the work area of the monitor that holds the anchor's centre, or of the primary monitor
// when there is no anchor. The returned origin and scale are what review_boxes needs to convert
// screen coordinates. If the window or the monitor is missing, nothing is shown and the result is
// nullopt.
std::optional<OverlayPlacement> place_review_window(platform::Shell& shell,
                                                    std::optional<platform::ScreenRect> anchor) {
  auto window = shell.window("review");
  if (!window) return std::nullopt;
  const auto monitors = shell.monitors();
  auto m = anchor ? platform::monitor_at(monitors, anchor->x + anchor->width / 2,
                                         anchor->y + anchor->height / 2)
                  : platform::primary_monitor(monitors);
  if (!m) return std::nullopt;
  const auto& b = m->work_area;
  (void)window->set_position(platform::PhysicalPoint{static_cast<int32_t>(std::lround(b.x)),
                                                     static_cast<int32_t>(std::lround(b.y))});
  (void)window->set_inner_size(
      platform::PhysicalSize{static_cast<uint32_t>(std::max(0L, std::lround(b.width))),
                             static_cast<uint32_t>(std::max(0L, std::lround(b.height)))});
  (void)window->show_without_activation(true);
  return OverlayPlacement{b.x, b.y, m->scale};
}

// Converts screen pixels into page units measured from the window's corner. With placement x 100
// and scale 2, a rectangle at x 300 that is 50 wide gets x 100 and width 25. The scale must not be
// zero.
base::JsonValue review_boxes(const std::vector<platform::ScreenRect>& rects,
                             const OverlayPlacement& placement) {
  base::JsonArray boxes;
  const double s = placement.scale;
  for (const auto& r : rects) {
    // Written as a negated comparison so that NaN sizes are skipped along with zero and negative
    // ones.
    if (!(r.width > 0) || !(r.height > 0)) continue;
    boxes.push_back(base::JsonObject{{"x", (r.x - placement.x) / s},
                                     {"y", (r.y - placement.y) / s},
                                     {"width", r.width / s},
                                     {"height", r.height / s}});
  }
  return boxes;
}

// rects runs parallel to findings: entry i holds the rectangles of finding i. A finding without an
// entry is still listed, with an empty boxes array.
base::JsonValue review_payload(const std::string& text,
                               const std::vector<text::TermFinding>& findings,
                               const std::vector<std::vector<platform::ScreenRect>>& rects,
                               const OverlayPlacement& placement) {
  base::JsonArray items;
  for (size_t i = 0; i < findings.size(); ++i) {
    const auto& f = findings[i];
    base::JsonArray confusable;
    for (const auto& c : f.confusable) confusable.emplace_back(c);
    items.push_back(base::JsonObject{
        {"kind", text::term_kind_name(f.kind)},
        {"text", f.text},
        {"confusable", std::move(confusable)},
        {"startChar", static_cast<uint64_t>(f.start_char)},
        {"endChar", static_cast<uint64_t>(f.end_char)},
        {"boxes", i < rects.size() ? review_boxes(rects[i], placement) : base::JsonArray{}}});
  }
  return base::JsonObject{{"text", text}, {"items", std::move(items)}};
}

// The state of one show, shared with the refresh thread. stop is the same flag that the caller
// gets back, so setting it from outside ends the loop.
struct ReviewOverlay::Refresh {
  std::string text;
  std::vector<text::TermFinding> findings;
  size_t typed_chars = 0;
  uint64_t target_window = 0;  // 0: not known
  ReviewStop stop = std::make_shared<std::atomic<bool>>(false);

  ~Refresh() { wipe(text); }
};

ReviewOverlay::ReviewOverlay(ReviewContext context) : context_(std::move(context)) {}

ReviewOverlay::~ReviewOverlay() = default;

ReviewStop ReviewOverlay::show(std::string typed_text, std::vector<text::TermFinding> findings,
                               size_t typed_chars) {
  auto job = std::make_shared<Refresh>();
  job->text = std::move(typed_text);
  job->findings = std::move(findings);
  job->typed_chars = typed_chars;
  // The window in front at this moment is taken to be the one typed into, so show has to be called
  // soon after typing.
  if (context_.desktop.foreground) {
    if (auto front = context_.desktop.foreground->foreground_window()) {
      job->target_window = front->window;
    }
  }
  if (context_.escape_armed) context_.escape_armed->store(true);
  std::lock_guard lock(threads_mutex_);
  // The old thread is joined before the new one starts, so two never draw at once. The stop
  // request cuts its sleep short and it leaves without clearing; the new job then draws over its
  // marks. Joining under threads_mutex_ cannot deadlock, because refresh does not take that mutex.
  if (refresh_thread_.joinable()) {
    refresh_thread_.request_stop();
    refresh_thread_.join();
  }
  refresh_thread_ = std::jthread([this, job](std::stop_token token) { refresh(job, token); });
  return job->stop;
}

void ReviewOverlay::hide(const ReviewStop& stop) {
  {
    std::lock_guard lock(emit_mutex_);
    // exchange lets only the first caller clear. A repeated hide, or one that comes after refresh
    // found the window gone, ends here.
    if (!stop || stop->exchange(true)) return;
    clear_locked();
  }
  std::lock_guard lock(threads_mutex_);
  // Only asks the thread to stop, which wakes it from its sleep; the join is left to the next show
  // or to the jthread destructor.
  if (refresh_thread_.joinable()) refresh_thread_.request_stop();
}

// The caller must hold emit_mutex_. The empty payload follows the hiding, so that the page holds
// no old marks when it is shown again.
void ReviewOverlay::clear_locked() {
  if (context_.escape_armed) context_.escape_armed->store(false);
  if (auto window = context_.shell->window("review")) {
    (void)window->show_without_activation(false);
  }
  if (context_.events) context_.events->emit_to("review", "review", empty_payload());
}

void ReviewOverlay::refresh(const std::shared_ptr<Refresh>& job, std::stop_token token) {
  const inject::Desktop& desktop = context_.desktop;
  const auto typed_chars = static_cast<int64_t>(job->typed_chars);
  auto range = inject::open_focused_text(desktop, typed_chars);
  // The opening above counts as the first read. With a limit of five, up to four more follow, one
  // after each 400 ms sleep, so the last comes about 1.6 seconds after the start.
  int field_reads = 1;
  std::vector<std::string> texts;
  for (const auto& f : job->findings) texts.push_back(f.text);
  std::optional<OverlayPlacement> placed;
  while (!job->stop->load()) {
    if (job->target_window != 0 && desktop.foreground &&
        !desktop.foreground->window_rect(job->target_window)) {
      // The window typed into is gone: its marks would float over nothing.
      std::lock_guard lock(emit_mutex_);
      if (!job->stop->exchange(true)) clear_locked();
      break;
    }
    // Without a range each finding gets an empty list, so the terms are still sent but have no
    // boxes.
    auto rects = range ? inject::range_rectangles(desktop, *range, texts)
                       : std::vector<std::vector<platform::ScreenRect>>(job->findings.size());
    // The first rectangle found for any term decides which monitor the overlay goes on.
    std::optional<platform::ScreenRect> anchor;
    for (const auto& r : rects) {
      if (!r.empty()) {
        anchor = r.front();
        break;
      }
    }
    // The rectangle of the window in front is needed only until the overlay has been placed.
    if (!anchor && !placed) anchor = inject::foreground_window_rect(desktop);
    {
      // Placing shows the window: never after the overlay was cleared.
      std::lock_guard lock(emit_mutex_);
      if (job->stop->load()) break;
      // Placed once and then left alone, so that the boxes of later passes refer to the same
      // origin. If placing failed, the next pass tries again.
      if (!placed) placed = place_review_window(*context_.shell, anchor);
      auto payload =
          review_payload(job->text, job->findings, rects, placed.value_or(OverlayPlacement{}));
      if (context_.events) context_.events->emit_to("review", "review", payload);
    }
    if (!context_.clock->sleep_for(kRefreshPeriod, token)) break;
    if (field_reads < kFieldReads && !(range && inject::range_holds(*range, job->text))) {
      // The old reading is wiped before it is replaced, as the assignment alone could leave its
      // characters in memory.
      if (range) wipe(range->text);
      range = inject::open_focused_text(desktop, typed_chars);
      ++field_reads;
    }
  }
  if (range) wipe(range->text);
  wipe(job->text);
}

}  // namespace talmora::desktop
