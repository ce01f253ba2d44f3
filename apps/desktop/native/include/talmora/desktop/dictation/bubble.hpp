#pragma once
// The dictation bubble: where it goes next to the caret, the thread that keeps it there
// while a dictation runs, and its hiding at the end (4.5 s late when a notice must stay
// readable). Window moves, shows and hides go through the shell, which does them on its
// window thread; the bubble never takes the focus.
//
// A Bubble owns its follow and late-hide threads and joins them when it goes. Its
// members may be called from any worker thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "talmora/base/clock.hpp"
#include "talmora/inject/desktop.hpp"
#include "talmora/platform/geometry.hpp"
#include "talmora/platform/shell.hpp"

namespace talmora::desktop {

// A monitor's work area (without panels) in physical pixels, and its scale factor.
struct MonitorArea {
  platform::ScreenRect work_area;
  double scale = 1.0;

  bool operator==(const MonitorArea&) const = default;
};

// The monitor that holds the physical point, else the primary one; none when neither
// is known.
std::optional<MonitorArea> monitor_at(platform::Shell& shell, double x, double y);

// The bubble's top-left corner in physical pixels: 24 logical pixels left of the caret
// and 8 below it (above it when the work area ends first), kept 8 inside the work area.
// Without a caret: centred on the monitor of the window in front (or of the pointer),
// 48 above the bottom of its work area. None when no monitor is known.
std::optional<platform::PhysicalPoint> bubble_position(platform::Shell& shell,
                                                       const inject::Desktop& desktop,
                                                       std::optional<platform::ScreenRect> caret);

// What the bubble reads and writes of the dictation's state. The flags are the
// process-wide ones of the dictation controller and outlive the Bubble.
struct BubbleFlags {
  const std::atomic<bool>* notice_shown = nullptr;
  const std::atomic<bool>* capture_running = nullptr;
  std::atomic<bool>* dictation_busy = nullptr;
  const std::atomic<bool>* shortcut_paused = nullptr;
};

struct BubbleContext {
  platform::Shell* shell = nullptr;
  inject::Desktop desktop;  // the caret and the window in front
  base::Clock* clock = &base::system_clock();
  BubbleFlags flags;
  std::function<void()> set_tray_ready;  // the tray icon back to its ready state
};

using StopFlag = std::shared_ptr<std::atomic<bool>>;

class Bubble {
 public:
  explicit Bubble(BubbleContext context);
  ~Bubble();
  Bubble(const Bubble&) = delete;
  Bubble& operator=(const Bubble&) = delete;

  // A dictation has started: shows the bubble at the caret and follows it every 300 ms
  // until the returned flag is set (by hide).
  StopFlag follow_caret();

  // The dictation has ended: stops its follow thread, hides the bubble now, or 4.5 s
  // later when a notice was shown (unless another dictation has begun by then), clears
  // dictation_busy and, unless the shortcut is paused, puts the tray back to ready.
  void hide(const StopFlag& stop);

 private:
  void follow(const StopFlag& stop, std::stop_token token);
  void hide_later(uint64_t dictation, std::stop_token token);
  void hide_now();

  BubbleContext context_;
  std::mutex mutex_;                    // the threads
  std::mutex window_mutex_;             // showing and hiding, against a dictation that ends
  std::atomic<uint64_t> dictation_{0};  // counts the dictations that showed the bubble
  std::jthread follow_thread_;
  std::jthread late_hide_thread_;
};

}  // namespace talmora::desktop
