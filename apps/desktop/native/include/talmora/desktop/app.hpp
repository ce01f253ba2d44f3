#pragma once
// The running application as the settings, user-file and component code sees it:
// its folders, the current user, where events go and the clock. The shell builds one
// at start; tests build their own over temporary folders.

#include <functional>
#include <optional>
#include <string>

#include "talmora/base/app_paths.hpp"
#include "talmora/base/clock.hpp"
#include "talmora/desktop/event_sink.hpp"

namespace talmora::platform {
class Shell;
}

namespace talmora::desktop {

class Components;
class Controller;
class EngineStatus;
class Tray;
class MicrophoneTests;
class UpdateCheckRequester;
class Recordings;

struct App {
  base::AppPaths paths;
  // The current user's identifier as the account gives it, or nothing.
  std::function<std::optional<std::string>()> current_user = [] { return std::nullopt; };
  EventSink* events = nullptr;  // never null once built; NullEventSink when unused
  base::Clock* clock = &base::system_clock();
  // The components state (componentes.hpp); set before any component function runs
  // and outliving every thread that uses this App.
  Components* components = nullptr;
  // The window shell (for bringing "main" forward); null where no windows exist.
  platform::Shell* shell = nullptr;
  // The dictation controller's sending end and the kept engine status (dictation/);
  // set at start before the threads that use them.
  Controller* controller = nullptr;
  EngineStatus* engine_status = nullptr;
  // The tray icon's state (shell/tray.hpp); null where no tray is built.
  Tray* tray = nullptr;
  // The running microphone tests (shell/mic_test.hpp); null where none can run.
  MicrophoneTests* microphone_tests = nullptr;
  // The update checker, asked for a check when the service refuses this version.
  UpdateCheckRequester* updates = nullptr;
  // The recordings and summaries state (grabacion/recordings.hpp); set at start before
  // any command or job uses it.
  Recordings* recordings = nullptr;
  // The service's API base (ending in "/v1/"); empty means the build setting, or
  // TALMORA_SERVICE_URL when set.
  std::string service_api_base;

  void emit_all(std::string_view event, const base::JsonValue& payload) const {
    if (events) events->emit_all(event, payload);
  }
};

}  // namespace talmora::desktop
