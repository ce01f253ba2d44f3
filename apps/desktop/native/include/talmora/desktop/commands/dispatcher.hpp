#pragma once
// The front end's command dispatcher: selects a command by its exact name, keeps the
// file, typing and service commands to the "main" window, reads the arguments by key
// (the first missing or mistyped key fails the call before the body runs), and runs
// the body on the calling thread, or, for the task commands, on a worker thread.
//
// Threads: dispatch_command is called on the shell's window thread; the bodies must
// outlive the dispatcher, whose destructor joins its workers.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "talmora/desktop/commands/command_bodies.hpp"
#include "talmora/desktop/commands/command_call.hpp"
#include "talmora/desktop/commands/path_use.hpp"
#include "talmora/desktop/commands/task_pool.hpp"
#include "talmora/platform/bridge.hpp"

namespace talmora::desktop::commands {

// Whether a file path came from the native file dialog or a drop in this run, for
// that use.
using PathChosen = std::function<bool(const std::string& path, PathUse use)>;

inline constexpr std::string_view kPathNotChosenText =
    "Ese archivo no fue elegido en esta sesión. Elíjalo de nuevo con el botón o arrástrelo a "
    "la ventana.";

// "El comando <name> no está permitido en la ventana <window>."
std::string window_refused_text(std::string_view command, std::string_view window);

enum class CommandRuns { kMain, kTask };

// A command's place in the table: where it runs and whether only "main" may call it.
struct CommandTraits {
  CommandRuns runs = CommandRuns::kMain;
  bool main_only = false;
};
// Nothing for a name that is not a command (byte for byte, case-sensitive).
const CommandTraits* find_command(std::string_view name);
// Every command's name, in the table's order.
std::vector<std::string_view> command_names();

class CommandDispatcher {
 public:
  // `version` is the configuration's version, which app_info answers.
  CommandDispatcher(CommandBodies& bodies, PathChosen path_chosen, std::string version,
                    std::size_t task_threads = 4);

  // Whether the name is one of the commands. When it is, the call is answered: at once
  // for a main command, later from a worker for a task command. When it is not, the
  // call is not answered: the caller keeps a copy of the reply to answer it.
  bool dispatch_command(CommandCall call);

  // The shell's command handler: dispatches, and answers any other name with
  // "Command <name> not found".
  platform::InvokeHandler handler();

 private:
  Answer run(const CommandCall& call, std::stop_token stop = {});

  CommandBodies& bodies_;
  PathChosen path_chosen_;
  std::string version_;
  TaskPool tasks_;  // last: joined before the rest goes
};

}  // namespace talmora::desktop::commands
