/*
 * Builds the running dictation service from its backends and takes it down again. start puts the
 * controller and engine status into App, checks the backends, fills DictationServices and starts
 * the controller thread last. The services hold raw pointers to objects the host owns, so the host
 * must outlive that thread. The destructor therefore closes the controller and joins the thread
 * before it frees the overlays.
 */
#include "talmora/desktop/dictation/dictation_host.hpp"

#include <filesystem>

#include "talmora/core/hotkey/input_activity.hpp"
#include "talmora/desktop/dictation/bubble.hpp"
#include "talmora/desktop/dictation/dictation_controller.hpp"
#include "talmora/desktop/dictation/dictation_flags.hpp"
#include "talmora/desktop/dictation/review_overlay.hpp"
#include "utf8_text.hpp"

namespace talmora::desktop {

std::optional<std::string> own_executable_name() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || path.filename().empty()) return std::nullopt;
  return lower(path.filename().string());
}

std::unique_ptr<DictationHost> DictationHost::start(App& app, DictationBackends backends,
                                                    DictationHostOptions options) {
  std::unique_ptr<DictationHost> host(new DictationHost());
  host->app_ = &app;
  auto [sender, receiver] = base::make_channel<ControllerCommand>();
  host->controller_ = std::make_unique<Controller>(std::move(sender));
  host->engine_status_ = std::make_unique<EngineStatus>();
  app.controller = host->controller_.get();
  // Set before the backends are checked, because set_engine_status below stores the failure
  // through this pointer.
  app.engine_status = host->engine_status_.get();
  host->backends_ = std::move(backends);
  auto& b = host->backends_;
  // Accessibility is left out of the check, so a host without it still starts and passes a null
  // pointer on. If one of the others is missing, no thread starts, and the caller gets a host with
  // a failed engine status rather than a null pointer.
  if (b.failure || !b.foreground || !b.keys || !b.audio || !b.keyboard_hook) {
    set_engine_status(app, ev::EngineFailed{b.failure.value_or("desktop backends missing")});
    options.set_tray(TrayState::kUnavailable);
    return host;  // the receiver goes: commands are dropped
  }

  auto services = std::make_unique<DictationServices>();
  services->desktop =
      inject::Desktop{b.foreground.get(), b.accessibility.get(), b.keys.get(), app.clock};
  services->audio = b.audio.get();
  services->keyboard_hook = b.keyboard_hook;
  services->sidecar = options.sidecar;
  services->access_token = options.access_token;
  services->set_tray = options.set_tray;
  services->own_executable = own_executable_name();
  if (options.shell) {
    auto& flags = dictation_flags();
    host->bubble_ = std::make_unique<Bubble>(
        BubbleContext{options.shell, services->desktop, app.clock,
                      BubbleFlags{&flags.notice_shown, &flags.capture_running,
                                  &flags.dictation_busy, &flags.shortcut_paused},
                      [set_tray = options.set_tray] { set_tray(TrayState::kReady); }});
    host->review_ = std::make_unique<ReviewOverlay>(ReviewContext{
        options.shell, services->desktop, app.events, app.clock, &core::escape_armed});
    services->bubble = host->bubble_.get();
    services->review = host->review_.get();
  }
  // The services move into the host first, since the thread is given a reference to them that must
  // stay valid until the join.
  host->services_ = std::move(services);
  host->thread_ = spawn_dictation_controller(app, *host->services_, std::move(receiver));
  return host;
}

DictationHost::~DictationHost() {
  if (controller_) controller_->close();
  if (thread_.joinable()) thread_.join();
  review_.reset();
  bubble_.reset();
  // Cleared only if App still points at this host's own objects, so that a host started later
  // keeps its pointers.
  if (app_ && app_->controller == controller_.get()) app_->controller = nullptr;
  if (app_ && app_->engine_status == engine_status_.get()) app_->engine_status = nullptr;
}

}  // namespace talmora::desktop
