#pragma once
// The notification-area icon: its four looks (colour and tooltip), the drawn 32×32
// image, the menu (pause, open, quit) and the managed state that owns the icon.
//
// Threads: set_tray_state may be called from any thread; it waits for the window
// thread to apply the change, except once shutdown has begun, when it returns at once.
// A state set before the icon exists is kept and applied when the icon is built.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "talmora/base/result.hpp"
#include "talmora/desktop/shell/tray_state.hpp"
#include "talmora/platform/rgba_image.hpp"
#include "talmora/platform/tray.hpp"

namespace talmora::desktop {

struct App;

struct TrayColour {
  uint8_t r = 0, g = 0, b = 0;
};

inline constexpr char kProductName[] = "Norquill";
inline constexpr char kTrayId[] = "main";
// Shown from the icon's creation until the first state.
inline constexpr char kTrayLoadingTooltip[] = "Norquill: cargando\u2026";

TrayColour tray_state_colour(TrayState state);
std::string tray_tooltip_text(TrayState state);
platform::RgbaImage draw_tray_icon(TrayState state);

// The managed state holding the icon. App::tray points at it.
class Tray {
 public:
  // Creates the icon through app.shell with its menu and handlers, then applies a
  // state set before it existed. Fails with the shell's text.
  base::Status build(const App& app);

  void set_state(TrayState state);
  // From now on set_state returns at once; the icon is released.
  void begin_shutdown();

  // Whether a notification-area host shows the icon (false without an icon).
  bool host_present();
  // The mark of the "pause" item; false when it cannot be read.
  bool pause_checked();
  std::optional<TrayState> last_state() const;

 private:
  // Shows the last state asked for; callers on several threads take turns, so the
  // icon never ends on an older state than `state_`.
  void show_last_state();

  mutable std::mutex mutex_;
  std::mutex show_mutex_;
  std::shared_ptr<platform::TrayIcon> icon_;
  std::optional<TrayState> state_;  // the last state asked for
  std::atomic<bool> shutting_down_{false};
};

// The build step of set-up.
base::Status build_tray(const App& app);
void set_tray_state(const App& app, TrayState state);
// "open" and a left click on the icon.
void show_main_window_from_tray(const App& app);
// The menu's handler: "open", "quit" (ends the program with 0), "pause".
void on_tray_menu_event(const App& app, const std::string& item_id);

}  // namespace talmora::desktop
