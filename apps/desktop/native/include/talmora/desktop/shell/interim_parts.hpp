#pragma once
// Stand-ins for parts of the program that are built elsewhere and not wired yet: the
// dictation controller thread (it reports the engine ready and follows the pause
// item), the command handler (engine status, microphone test and event listening)
// and the front end's page. Each has the shape of the part it stands in for.

#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "talmora/base/channel.hpp"
#include "talmora/desktop/dictation/controller_command.hpp"
#include "talmora/platform/bridge.hpp"

namespace talmora::desktop {

struct App;

// Starts the controller thread; it ends when stopped or when every sender is gone.
std::jthread spawn_interim_controller(const App& app, base::Receiver<ControllerCommand> commands);

void dispatch_interim_command(const App& app, platform::InvokeRequest request,
                              platform::InvokeReply reply);

// The page for every window until the embedded front end is wired in.
std::optional<std::string> interim_asset(std::string_view path);

}  // namespace talmora::desktop
