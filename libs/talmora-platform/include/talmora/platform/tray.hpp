#pragma once
// The notification-area icon with its menu. Its handlers run on the shell's window
// thread; the setters may be called from any thread and return once applied.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "talmora/base/result.hpp"
#include "talmora/platform/rgba_image.hpp"

namespace talmora::platform {

struct TrayMenuItem {
  enum class Kind { kPlain, kCheck, kSeparator };
  Kind kind = Kind::kPlain;
  std::string id;  // empty for separators
  std::string text;
  bool checked = false;
  bool enabled = true;
};

struct TrayOptions {
  std::string id;
  RgbaImage icon;
  std::string tooltip;
  std::vector<TrayMenuItem> menu;
  // A menu item was chosen; a check item has already toggled its mark.
  std::function<void(const std::string& item_id)> on_menu;
  // The icon was clicked with the left button (reported at the release).
  std::function<void()> on_left_click;
};

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual base::Status set_icon(const RgbaImage& icon) = 0;
  virtual base::Status set_tooltip(const std::string& text) = 0;
  virtual base::Result<bool> is_checked(const std::string& item_id) = 0;
  // Whether a notification-area host shows the icon now (without one it is invisible).
  virtual base::Result<bool> host_present() = 0;
};

}  // namespace talmora::platform
