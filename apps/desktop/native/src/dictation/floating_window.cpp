/*
 * Creates the bubble and review windows: hidden at first, without borders, on top, not focusable
 * and letting the mouse through, so that they stay out of the way of the window being dictated
 * into. If the mouse setting fails, the caller gets an error instead of a window.
 */
#include "talmora/desktop/dictation/floating_window.hpp"

namespace talmora::desktop {

namespace {
constexpr const char* kProductName = "Norquill";
}

base::Result<std::shared_ptr<platform::WebWindow>> create_floating_window(
    platform::Shell& shell, const std::string& label, std::optional<platform::LogicalSize> size) {
  platform::WindowOptions options;
  options.label = label;
  options.title = kProductName;
  options.page = "/index.html";
  options.inner_size = size;
  options.visible = false;
  options.decorations = false;
  options.resizable = false;
  options.transparent = true;
  options.always_on_top = true;
  options.skip_taskbar = true;
  options.focusable = false;
  auto window = shell.create_window(options);
  if (!window.ok()) return window.error();
  if (auto through = (*window)->set_ignore_cursor_events(true); !through.ok()) {
    return through.error();
  }
  return window;
}

base::Result<std::shared_ptr<platform::WebWindow>> create_bubble_window(platform::Shell& shell) {
  return create_floating_window(shell, "bubble", platform::LogicalSize{420, 76});
}

base::Result<std::shared_ptr<platform::WebWindow>> create_review_window(platform::Shell& shell) {
  // No size is given, because place_review_window fits this window to a monitor's work area before
  // it shows it.
  return create_floating_window(shell, "review", std::nullopt);
}

}  // namespace talmora::desktop
