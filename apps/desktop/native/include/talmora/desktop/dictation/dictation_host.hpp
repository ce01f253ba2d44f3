#pragma once
// Dictation as the program runs it: the desktop backends, the bubble and review
// windows, the controller's channel and thread. The shell creates one at set-up (after
// the "bubble" and "review" windows) and keeps it until exit:
//
//   auto dictation = DictationHost::start(app, linux_dictation_backends(),
//                                         {.shell = shell, .sidecar = &sidecar, ...});
//
// (linux_dictation_backends is in dictation/linux_dictation_backends.hpp, target
// talmora::dictation_linux.) start sets app.controller and app.engine_status (the App
// must outlive the host) and never fails: backends that could not be had give
// engineFailed with their reason, and commands sent then are dropped. Destroying the host closes
// the channel and joins the controller (which first stops a running capture and joins its
// sessions).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "talmora/base/secret.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/dictation/dictation_services.hpp"
#include "talmora/platform/accessibility.hpp"
#include "talmora/platform/foreground.hpp"
#include "talmora/platform/key_injector.hpp"

namespace talmora::desktop {

// The desktop the dictation types into and listens through. `failure` names a backend
// that could not be had; the others may then be missing.
struct DictationBackends {
  std::unique_ptr<platform::ForegroundQuery> foreground;
  std::unique_ptr<platform::Accessibility> accessibility;  // may be null: no caret text
  std::unique_ptr<platform::KeyInjector> keys;
  std::unique_ptr<platform::AudioHost> audio;
  core::KeyboardHookFactory keyboard_hook;
  std::optional<std::string> failure;
};

struct DictationHostOptions {
  platform::Shell* shell = nullptr;  // for the bubble and review windows; may be null
  Sidecar* sidecar = nullptr;        // the LanguageTool server; may be null
  std::function<void(TrayState)> set_tray = [](TrayState) {};
  std::function<std::optional<base::Secret>()> access_token = [] { return std::nullopt; };
};

class DictationHost {
 public:
  static std::unique_ptr<DictationHost> start(App& app, DictationBackends backends,
                                              DictationHostOptions options);
  ~DictationHost();
  DictationHost(const DictationHost&) = delete;
  DictationHost& operator=(const DictationHost&) = delete;

  Controller& controller() { return *controller_; }
  EngineStatus& engine_status() { return *engine_status_; }

 private:
  DictationHost() = default;

  App* app_ = nullptr;
  DictationBackends backends_;
  std::unique_ptr<Bubble> bubble_;
  std::unique_ptr<ReviewOverlay> review_;
  std::unique_ptr<Controller> controller_;
  std::unique_ptr<EngineStatus> engine_status_;
  std::unique_ptr<DictationServices> services_;
  std::jthread thread_;  // last: joined first
};

// The lower-case file name of the running program; none when it cannot be read.
std::optional<std::string> own_executable_name();

}  // namespace talmora::desktop
