#pragma once
// The whole program: the window shell, the managed state of every part, the set-up
// step that starts them, the close and exit handling, and the entry point's `run`.
//
// Threads: start() and wait() run on the main thread; the shell's handlers run on its
// window thread. wait() returns once the shell has ended and every thread that the
// program started has been joined.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "talmora/base/app_paths.hpp"
#include "talmora/base/clock.hpp"
#include "talmora/base/result.hpp"
#include "talmora/desktop/actualizacion/update_install.hpp"
#include "talmora/desktop/config/command_access.hpp"
#include "talmora/desktop/dictation/dictation_host.hpp"
#include "talmora/platform/audio_capture.hpp"
#include "talmora/platform/shell.hpp"

namespace talmora::desktop {

struct App;
namespace commands {
class RecordingCommands;
}

// Where the program's parts come from: the real desktop in the program, the sim
// backends in tests.
struct ProgramParts {
  std::function<base::Result<std::unique_ptr<platform::Shell>>(platform::ShellOptions)> make_shell;
  std::function<std::unique_ptr<platform::AudioHost>()> make_audio_host;
  // The desktop that dictation types into and listens through; asked once at set-up.
  // None: dictation reports the engine failed.
  std::function<DictationBackends()> make_dictation_backends;
  // The recordings and their summaries, as the commands reach them. None: those
  // commands answer that the feature is unavailable.
  std::function<std::unique_ptr<commands::RecordingCommands>(App&)> make_recordings;
  base::AppPaths paths;
  base::Clock* clock = &base::system_clock();
  // Checks for updates and starts the component installer; off in tests.
  bool start_background_work = true;
  // The updates' minisign public key (the build setting in the program).
  std::string update_public_key;
  // The component list's Ed25519 verifying key, compiled into the program; none: the
  // desktop library's build setting.
  std::optional<std::string> component_list_public_key;
  // How an update is installed for the running version: into the running program's
  // prefix in the program.
  std::function<UpdateInstallHooks(std::string running_version)> make_install_hooks =
      linux_install_hooks;
};

// The generated configuration: the product, its version, the main window, the
// embedded front end with its content policy and the command access table.
struct ProgramContext {
  std::string product_name = "Norquill";
  std::string version;
  std::string identifier;
  platform::WindowOptions main_window;
  std::string content_security_policy;
  platform::AssetLookup assets;
  config::CommandAccessTable access;
};

ProgramContext program_context();

class Program {
 public:
  explicit Program(ProgramParts parts);
  // Ends the shell if it still runs and joins every thread.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Builds the shell and the windows of the configuration, then runs set-up. A set-up
  // error is the failing step's text.
  base::Status start(const ProgramContext& context);
  // Waits for the shell's exit, then stops LanguageTool, cancels the summary and stops
  // its server, and joins every thread. Answers the exit code.
  int wait();

  App& app();
  platform::Shell& shell();
  // Brings "main" forward (a later start of the program handed over).
  void on_second_instance();

  struct State;

 private:
  // The command dispatcher over the program's state, behind the router.
  void build_commands(const ProgramContext& context);
  base::Status setup_app();
  base::Status show_main_window(platform::WebWindow& main);
  // Starts the dictation controller over the desktop's backends.
  void start_dictation();
  bool on_close_requested(const std::string& label);
  void on_exit();

  ProgramParts parts_;
  std::unique_ptr<State> state_;
};

}  // namespace talmora::desktop
