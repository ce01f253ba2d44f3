#pragma once
// A stand-in for the dictation controller thread until the real one is wired: it
// reports the engine ready and follows the pause item, in the real one's shape.

#include <thread>

#include "talmora/base/channel.hpp"
#include "talmora/desktop/dictation/controller_command.hpp"

namespace talmora::desktop {

struct App;

// Starts the controller thread; it ends when stopped or when every sender is gone.
std::jthread spawn_interim_controller(const App& app, base::Receiver<ControllerCommand> commands);

}  // namespace talmora::desktop
