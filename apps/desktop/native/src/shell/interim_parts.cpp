/*
 * Runs a small controller thread that reports the engine as ready, sets the tray to ready and then
 * follows pause commands until it is stopped or the channel closes. The thread keeps a reference
 * to app, so the App must outlive the returned jthread, whose destructor requests the stop and
 * joins.
 */
#include "talmora/desktop/shell/interim_parts.hpp"

#include <chrono>

#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/shell/tray.hpp"

namespace talmora::desktop {

namespace {

constexpr char kEngineName[] = "GPT-4o Transcribe (OpenAI)";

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
        // The 200 ms limit bounds how long a stop request can go unseen. A timeout comes back as
        // an error too, so the message tells it from a closed channel.
        auto command = commands.recv_for(*app.clock, std::chrono::milliseconds(200));
        if (!command.ok()) {
          if (command.error().message == base::kChannelClosed) return;
          continue;
        }
        // Other commands are taken off the channel and ignored.
        if (auto* pause = std::get_if<cmd::SetPaused>(&*command)) {
          set_tray_state(app, pause->paused ? TrayState::kPaused : TrayState::kReady);
        }
      }
    } catch (...) {
      // An unexpected failure ends this thread only.
    }
  });
}

}  // namespace talmora::desktop
