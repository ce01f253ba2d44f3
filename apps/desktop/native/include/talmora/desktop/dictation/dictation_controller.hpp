#pragma once
// The dictation controller: one long-lived thread that owns the dictation machinery
// (speller, capture worker, processor, term index, hot-key listener) and decides, one
// ControllerCommand at a time, what each press of the shortcut does: start a
// dictation, type an armed or long text, or answer busy.
//
// The thread reads the channel until every sender is gone (Controller::close at the
// end of the program); it then stops a capture still held, joins the sessions and
// writers it started, and lets everything go.

#include <thread>

#include "talmora/base/channel.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/controller_command.hpp"
#include "talmora/desktop/dictation/dictation_services.hpp"

namespace talmora::desktop {

inline constexpr char kEngineName[] = "GPT-4o Transcribe (OpenAI)";
// How long the microphone runs on after the release.
inline constexpr std::chrono::milliseconds kCaptureTail{400};

// The thread body. `app` (with its controller and engine status set) and `services`
// must outlive it.
void run_dictation_controller(const App& app, const DictationServices& services,
                              base::Receiver<ControllerCommand> commands);

// Starts the controller thread; the returned thread is joined by its owner after the
// channel was closed.
std::jthread spawn_dictation_controller(const App& app, const DictationServices& services,
                                        base::Receiver<ControllerCommand> commands);

}  // namespace talmora::desktop
