#pragma once
// The review overlay: after a medical dictation, the clinical terms it typed are marked
// where they now stand on the screen, in the transparent click-through "review" window
// laid over one monitor. A refresh thread reads where the terms are drawn and sends the
// "review" event every 400 ms until the overlay is cleared (a new dictation, or Esc) or
// the window typed into is gone; clearing hides the window and sends an empty payload.
//
// A ReviewOverlay owns its refresh threads and joins them when it goes. Its members may
// be called from any worker thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "talmora/base/clock.hpp"
#include "talmora/base/json.hpp"
#include "talmora/core/hotkey/input_activity.hpp"
#include "talmora/desktop/event_sink.hpp"
#include "talmora/inject/desktop.hpp"
#include "talmora/platform/geometry.hpp"
#include "talmora/platform/shell.hpp"
#include "talmora/text/terms/term_finding.hpp"

namespace talmora::desktop {

// The covered monitor's top-left corner (physical pixels) and its scale factor.
struct OverlayPlacement {
  double x = 0;
  double y = 0;
  double scale = 1.0;

  bool operator==(const OverlayPlacement&) const = default;
};

// Lays the "review" window over the work area (without panels) of the monitor that holds
// the rectangle's centre (else the primary one), so that the page keeps its card where
// panels cannot hide it, and shows it without taking the focus. None when there is no
// "review" window or no monitor.
std::optional<OverlayPlacement> place_review_window(platform::Shell& shell,
                                                    std::optional<platform::ScreenRect> anchor);

// A term's boxes in logical pixels of the overlay: each rectangle with a width and a
// height above zero, moved to the monitor's corner and divided by its scale.
base::JsonValue review_boxes(const std::vector<platform::ScreenRect>& rects,
                             const OverlayPlacement& placement);

// The "review" payload: the typed text and one item per finding, in order, with the
// boxes of rects[i] (an empty list where a finding has none).
base::JsonValue review_payload(const std::string& text,
                               const std::vector<text::TermFinding>& findings,
                               const std::vector<std::vector<platform::ScreenRect>>& rects,
                               const OverlayPlacement& placement);

struct ReviewContext {
  platform::Shell* shell = nullptr;
  inject::Desktop desktop;  // the focused text and the window in front
  EventSink* events = nullptr;
  base::Clock* clock = &base::system_clock();
  // The hot-key listener swallows Esc (and sends Cancel) while this is set.
  core::WatchedFlag* escape_armed = nullptr;
};

using ReviewStop = std::shared_ptr<std::atomic<bool>>;

class ReviewOverlay {
 public:
  explicit ReviewOverlay(ReviewContext context);
  ~ReviewOverlay();
  ReviewOverlay(const ReviewOverlay&) = delete;
  ReviewOverlay& operator=(const ReviewOverlay&) = delete;

  // Marks the findings of the text just typed (typed_chars characters, ending at the
  // caret of the window in front) until the returned flag is set by hide.
  ReviewStop show(std::string typed_text, std::vector<text::TermFinding> findings,
                  size_t typed_chars);

  // Clears the overlay: stops the refresh, hides the window, sends an empty payload.
  void hide(const ReviewStop& stop);

 private:
  struct Refresh;
  void refresh(const std::shared_ptr<Refresh>& job, std::stop_token token);
  void clear_locked();

  ReviewContext context_;
  std::mutex threads_mutex_;
  std::jthread refresh_thread_;
  // Held while a payload is emitted and while the overlay is cleared, so that no
  // refresh emits marks after the clearing payload.
  std::mutex emit_mutex_;
};

}  // namespace talmora::desktop
