#pragma once
// One window of the front end: a native window that hosts a web view showing a page
// of the embedded assets. Every member may be called from any thread; the backend
// does the work on its window thread and waits for it (on that thread it runs at once).

#include <optional>
#include <string>

#include "talmora/base/result.hpp"
#include "talmora/platform/geometry.hpp"

namespace talmora::platform {

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct WindowOptions {
  // Names the window for events and commands; letters, digits and "-" only, because
  // it is also the host of the page's address, from which the page reads it.
  std::string label;
  std::string title;
  std::string page = "/index.html";
  std::optional<LogicalSize> inner_size;
  std::optional<LogicalSize> min_inner_size;
  bool visible = false;
  bool decorations = true;
  bool resizable = true;
  bool transparent = false;  // window and page background let the desktop through
  bool always_on_top = false;
  bool skip_taskbar = false;
  // A window that can never take the keyboard focus; it is never activated by
  // showing or clicking it (the bubble and the review overlay).
  bool focusable = true;
  // Files dragged onto the window go to the shell's file drop handler.
  bool accepts_file_drops = false;
};

class WebWindow {
 public:
  virtual ~WebWindow() = default;

  virtual const std::string& label() const = 0;

  virtual base::Status set_title(const std::string& title) = 0;
  virtual base::Status show() = 0;
  virtual base::Status hide() = 0;
  // Shows (or hides) the window without taking the focus from the application in front.
  virtual base::Status show_without_activation(bool show) = 0;
  virtual base::Status set_focus() = 0;
  virtual base::Status unminimize() = 0;
  virtual base::Result<bool> is_visible() = 0;

  virtual base::Status set_position(PhysicalPoint top_left) = 0;
  virtual base::Status set_inner_size(PhysicalSize size) = 0;
  virtual base::Result<PhysicalPoint> outer_position() = 0;
  virtual base::Result<PhysicalSize> inner_size() = 0;
  virtual base::Result<PhysicalSize> outer_size() = 0;
  // Centres the window in its monitor's work area.
  virtual base::Status center() = 0;
  // The monitor that holds most of the window; none when it is not known.
  virtual base::Result<std::optional<MonitorInfo>> current_monitor() = 0;

  // Lets every click through to what lies below the window.
  virtual base::Status set_ignore_cursor_events(bool ignore) = 0;
};

}  // namespace talmora::platform
