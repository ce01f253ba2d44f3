/*
 * Puts the program's icon in the system tray, paints it for the current state and turns menu
 * choices into actions on the app. State and icon may arrive in either order: both are kept under
 * mutex_, and show_last_state draws once the two exist. Methods that use the icon copy its shared
 * pointer under that lock and call the platform after releasing it. begin_shutdown lets go of the
 * icon and makes later state changes do nothing.
 */
#include "talmora/desktop/shell/tray.hpp"

#include <algorithm>
#include <cmath>

#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/platform/shell.hpp"

namespace talmora::desktop {

namespace {

constexpr uint32_t kIconSide = 32;

float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

// The ids are matched as text in on_tray_menu_event, and pause_checked asks the icon about
// "pause", so an id has to change in all of these places together.
std::vector<platform::TrayMenuItem> tray_menu() {
  using Kind = platform::TrayMenuItem::Kind;
  return {
      {Kind::kCheck, "pause", "Pausar el atajo", false, true},
      {Kind::kSeparator, "", "", false, true},
      {Kind::kPlain, "open", "Abrir panel", false, true},
      {Kind::kSeparator, "", "", false, true},
      {Kind::kPlain, "quit", "Salir", false, true},
  };
}

}  // namespace

TrayColour tray_state_colour(TrayState state) {
  switch (state) {
    case TrayState::kListening:
      return {15, 122, 112};
    case TrayState::kUnavailable:
      return {183, 121, 31};
    // Ready and paused share this grey, so the tooltip is what tells them apart.
    case TrayState::kReady:
    case TrayState::kPaused:
      break;
  }
  return {138, 151, 168};
}

std::string tray_tooltip_text(TrayState state) {
  std::string text = kProductName;
  switch (state) {
    case TrayState::kReady:
      return text + ": listo (Ctrl + Windows)";
    case TrayState::kListening:
      return text + ": escuchando";
    case TrayState::kPaused:
      return text + ": atajo en pausa";
    case TrayState::kUnavailable:
      return text + ": dictado no disponible";
  }
  return text;
}

platform::RgbaImage draw_tray_icon(TrayState state) {
  const TrayColour colour = tray_state_colour(state);
  const float channels[3] = {float(colour.r), float(colour.g), float(colour.b)};
  platform::RgbaImage image{kIconSide, kIconSide, {}};
  image.pixels.reserve(size_t{kIconSide} * kIconSide * 4);
  for (uint32_t y = 0; y < kIconSide; ++y) {
    for (uint32_t x = 0; x < kIconSide; ++x) {
      const float dx = float(x) - 15.5f;
      const float dy = float(y) - 15.5f;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Coverage falls from 1 to 0 between 13.5 and 14.5 pixels from the centre, which smooths the
      // disc's edge: d = 14 gives 0.5 * 255 = 127.5, stored as 127.
      const float alpha = clamp01(14.5f - d) * 255.0f;
      // A white ring at radius 9 fades out within one pixel on each side. At d = 9 the weight is
      // 0.9, so a channel of 138 becomes 13.8 + 229.5 = 243.3, stored as 243.
      const float w = clamp01(1.0f - std::fabs(d - 9.0f)) * 0.9f;
      for (float c : channels) {
        image.pixels.push_back(uint8_t(std::clamp(c * (1.0f - w) + 255.0f * w, 0.0f, 255.0f)));
      }
      image.pixels.push_back(uint8_t(alpha));
    }
  }
  return image;
}

base::Status Tray::build(const App& app) {
  if (!app.shell) return base::error("No hay ventanas en las que crear el icono de la bandeja.");
  platform::TrayOptions options;
  options.id = kTrayId;
  options.icon = draw_tray_icon(TrayState::kUnavailable);
  options.tooltip = kTrayLoadingTooltip;
  options.menu = tray_menu();
  // Both callbacks hold a reference to app, so app must outlive the icon.
  options.on_menu = [&app](const std::string& id) { on_tray_menu_event(app, id); };
  options.on_left_click = [&app] { show_main_window_from_tray(app); };
  auto created = app.shell->create_tray(std::move(options));
  if (!created.ok()) return created.error();
  {
    std::lock_guard lock(mutex_);
    icon_ = std::shared_ptr<platform::TrayIcon>(std::move(created.value()));
  }
  // A state set before the icon existed was stored but not drawn; it replaces the unavailable look
  // here.
  show_last_state();
  return {};
}

void Tray::set_state(TrayState state) {
  if (shutting_down_) return;
  {
    std::lock_guard lock(mutex_);
    state_ = state;
  }
  show_last_state();
}

void Tray::show_last_state() {
  // Held from reading the state to the last platform call, so two callers can't interleave and
  // leave an older state showing over a newer one.
  std::lock_guard show(show_mutex_);
  std::shared_ptr<platform::TrayIcon> icon;
  std::optional<TrayState> state;
  {
    std::lock_guard lock(mutex_);
    icon = icon_;
    state = state_;
  }
  if (!icon || !state) return;
  (void)icon->set_icon(draw_tray_icon(*state));
  (void)icon->set_tooltip(tray_tooltip_text(*state));
}

void Tray::begin_shutdown() {
  shutting_down_ = true;
  std::shared_ptr<platform::TrayIcon> icon;
  {
    std::lock_guard lock(mutex_);
    // The swap takes the reference out under the lock, so if it is the last one the icon is
    // destroyed after mutex_ is free. A drawing in progress keeps its own copy.
    icon.swap(icon_);
  }
}

bool Tray::host_present() {
  std::shared_ptr<platform::TrayIcon> icon;
  {
    std::lock_guard lock(mutex_);
    icon = icon_;
  }
  if (!icon) return false;
  auto present = icon->host_present();
  return present.ok() && present.value();
}

bool Tray::pause_checked() {
  std::shared_ptr<platform::TrayIcon> icon;
  {
    std::lock_guard lock(mutex_);
    icon = icon_;
  }
  if (!icon) return false;
  auto checked = icon->is_checked("pause");
  return checked.ok() && checked.value();
}

std::optional<TrayState> Tray::last_state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

base::Status build_tray(const App& app) {
  if (!app.tray) return base::error("No hay estado para el icono de la bandeja.");
  return app.tray->build(app);
}

void set_tray_state(const App& app, TrayState state) {
  if (app.tray) app.tray->set_state(state);
}

void show_main_window_from_tray(const App& app) {
  show_main_window(app);
}

void on_tray_menu_event(const App& app, const std::string& item_id) {
  if (item_id == "open") {
    show_main_window_from_tray(app);
  } else if (item_id == "quit") {
    if (app.shell) app.shell->quit(0);
  } else if (item_id == "pause") {
    bool paused = false;
    // The new value comes from the menu's check mark; without a tray, or if the read fails, false
    // is sent.
    if (app.tray) paused = app.tray->pause_checked();
    if (app.controller) send_controller_command(*app.controller, cmd::SetPaused{paused});
  }
}

}  // namespace talmora::desktop
