#pragma once
// The recordings and summaries as the program's commands reach them: the recordings
// state, the summary job and its server slot, behind RecordingCommands.

#include <memory>

#include "talmora/desktop/app.hpp"
#include "talmora/desktop/commands/app_command_bodies.hpp"

namespace talmora::desktop {

// Sets `app.recordings` for as long as the returned object lives. Dropping it cancels a
// running recording or summary, stops the summary server and joins the job threads.
std::unique_ptr<commands::RecordingCommands> make_program_recordings(App& app);

}  // namespace talmora::desktop
