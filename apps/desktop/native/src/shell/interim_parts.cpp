#include "talmora/desktop/shell/interim_parts.hpp"

#include <chrono>

#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/dictation_event.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/shell/mic_test.hpp"
#include "talmora/desktop/shell/tray.hpp"

namespace talmora::desktop {

namespace {

constexpr char kEngineName[] = "GPT-4o Transcribe (OpenAI)";

constexpr char kPage[] = R"(<!doctype html>
<html lang="es-CO"><head><meta charset="utf-8"><title>Norquill</title></head>
<body><main><h1>Norquill</h1><p id="estado">Cargando…</p></main></body></html>
)";

}  // namespace

std::jthread spawn_interim_controller(const App& app, base::Receiver<ControllerCommand> commands) {
  return std::jthread([&app, commands = std::move(commands)](std::stop_token stop) mutable {
    try {
      const auto started = app.clock->now();
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(app.clock->now() - started);
      set_engine_status(app, ev::EngineReady{kEngineName, uint64_t(ms.count())});
      set_tray_state(app, TrayState::kReady);
      while (!stop.stop_requested()) {
        auto command = commands.recv_for(*app.clock, std::chrono::milliseconds(200));
        if (!command.ok()) {
          if (command.error().message == base::kChannelClosed) return;
          continue;
        }
        if (auto* pause = std::get_if<cmd::SetPaused>(&*command)) {
          set_tray_state(app, pause->paused ? TrayState::kPaused : TrayState::kReady);
        }
      }
    } catch (...) {
      // An unexpected failure ends this thread only.
    }
  });
}

void dispatch_interim_command(const App& app, platform::InvokeRequest request,
                              platform::InvokeReply reply) {
  const std::string& command = request.command;
  if (command == "plugin:event|listen") {
    base::JsonValue id = nullptr;
    if (const auto* args = request.args.as_object()) {
      for (const auto& [key, value] : *args) {
        if (key == "handler") id = value;
      }
    }
    reply(id);
  } else if (command == "plugin:event|unlisten") {
    reply(base::JsonValue(nullptr));
  } else if (command == "engine_status") {
    reply(app.engine_status ? dictation_event_json(app.engine_status->current())
                            : dictation_event_json(ev::EngineLoading{}));
  } else if (command == "test_microphone") {
    test_microphone(app);
    reply(base::JsonValue(nullptr));
  } else {
    reply(base::error("Comando desconocido: " + command));
  }
}

std::optional<std::string> interim_asset(std::string_view path) {
  if (path == "/" || path == "/index.html") return std::string(kPage);
  return std::nullopt;
}

}  // namespace talmora::desktop
