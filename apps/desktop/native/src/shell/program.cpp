/*
 * Assembles the desktop program, runs it and takes it down. program_context() describes the
 * window, page assets and command access; Program::start() fills the App, builds the services and
 * the shell, connects the commands, shows the main window and finishes set-up; wait() blocks until
 * the shell exits and then dismantles the parts in order. They share one State, whose App holds
 * plain pointers into other members, so lifetimes rest on the declaration order and on the resets
 * in wait(). Page commands enter through on_invoke, pass the router and the dispatcher, and reach
 * the command bodies.
 */
#include "talmora/desktop/shell/program.hpp"

#include <unistd.h>

#include <cstdio>
#include <future>
#include <mutex>
#include <shared_mutex>

#include "talmora/base/account.hpp"
#include "talmora/desktop/actualizacion/package_install.hpp"
#include "talmora/desktop/actualizacion/update_check_requester.hpp"
#include "talmora/desktop/actualizacion/update_install.hpp"
#include "talmora/desktop/actualizacion/updates.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/commands/app_command_bodies.hpp"
#include "talmora/desktop/commands/command_router.hpp"
#include "talmora/desktop/commands/dispatcher.hpp"
#include "talmora/desktop/commands/sound_settings.hpp"
#include "talmora/desktop/componentes/component_install.hpp"
#include "talmora/desktop/componentes/componentes.hpp"
#include "talmora/desktop/config/app_context.hpp"
#include "talmora/desktop/config/content_policy.hpp"
#include "talmora/desktop/dictation/cloud_client.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/dictation/dictation_session.hpp"
#include "talmora/desktop/dictation/floating_window.hpp"
#include "talmora/desktop/languagetool/languagetool.hpp"
#include "talmora/desktop/settings/settings.hpp"
#include "talmora/desktop/shell/main_window.hpp"
#include "talmora/desktop/shell/mic_test.hpp"
#include "talmora/desktop/shell/migration.hpp"
#include "talmora/desktop/shell/tray.hpp"
#include "talmora/desktop/voz/voice_consent.hpp"

#ifndef TALMORA_VERSION
// Used when the build defines no version.
#define TALMORA_VERSION "0.1.0"
#endif

namespace talmora::desktop {

namespace {

// Events of the desktop library go to the shell's windows once the shell exists.
class ShellEventSink final : public EventSink {
 public:
  // Until this is called shell_ is null and events are dropped, so services can hold the sink
  // before there is a shell.
  void attach(platform::Shell* shell) {
    std::lock_guard lock(mutex_);
    shell_ = shell;
  }
  void emit_all(std::string_view event, const base::JsonValue& payload) override {
    if (auto* shell = current()) shell->emit_all(event, payload);
  }
  void emit_to(std::string_view window, std::string_view event,
               const base::JsonValue& payload) override {
    if (auto* shell = current()) shell->emit_to(window, event, payload);
  }

 private:
  // The lock covers just the read of the pointer. The emit itself runs unlocked, so the shell must
  // outlive the threads that send events.
  platform::Shell* current() {
    std::lock_guard lock(mutex_);
    return shell_;
  }
  std::mutex mutex_;
  platform::Shell* shell_ = nullptr;
};

// Adapts Updates to the narrow interface that App knows; it keeps a reference, so the Updates
// object must be alive whenever a check is requested.
class UpdatesRequester final : public UpdateCheckRequester {
 public:
  explicit UpdatesRequester(Updates& updates) : updates_(updates) {}
  void request_update_check() override { updates_.request_check(); }

 private:
  Updates& updates_;
};

// The default service keeps its own public key unless the parts bring another.
ComponentService component_service(const ProgramParts& parts) {
  ComponentService service = default_component_service();
  if (parts.component_list_public_key) service.public_key_base64 = *parts.component_list_public_key;
  return service;
}

}  // namespace

ProgramContext program_context() {
  ProgramContext context;
  context.version = running_program_version(TALMORA_VERSION);
  context.identifier = base::kAppIdentifier;
  context.main_window.label = kMainWindowLabel;
  context.main_window.title = context.product_name;
  context.main_window.page = "/index.html";
  context.main_window.inner_size = platform::LogicalSize{1100, 720};
  context.main_window.min_inner_size = platform::LogicalSize{900, 600};
  // Created hidden, so that show_main_window() can size and centre it before it appears.
  context.main_window.visible = false;
  context.main_window.accepts_file_drops = true;
  auto generated = config::generate_context(config::WebAssetTable::embedded());
  auto assets = std::make_shared<const config::WebAssetTable>(std::move(generated.assets));
  // The policy is computed from the same asset table that serves the page, so the two must not
  // come from different tables.
  context.content_security_policy =
      config::content_security_policy_header(*assets, context.main_window.page);
  // The lambda shares ownership of the table, which therefore lives as long as a copy of this
  // function does, even after the context is gone.
  context.assets = [assets](std::string_view path) { return assets->lookup(path); };
  context.access = std::move(generated.access);
  return context;
}

// Destroyed from the last member up: the threads first, then the state they use, the
// shell (its window thread joined) and the App last.
struct Program::State {
  explicit State(ComponentService service) : components(std::move(service)) {}

  ShellEventSink sink;
  // Declared before the services that take a reference to it, so it is destroyed after them.
  App app;
  std::unique_ptr<platform::AudioHost> audio;
  std::unique_ptr<platform::Shell> shell;
  Tray tray;
  Components components;
  Sidecar sidecar;
  std::unique_ptr<commands::RecordingCommands> recordings;  // may be null
  std::unique_ptr<Updates> updates;
  std::unique_ptr<UpdatesRequester> updates_requester;
  std::unique_ptr<MicrophoneTests> microphone_tests;
  std::unique_ptr<VoiceConsent> voice;
  commands::SoundSettingsOpener sound_settings;
  config::CommandAccessTable access;
  std::unique_ptr<commands::AppCommandBodies> command_bodies;
  std::unique_ptr<commands::CommandDispatcher> dispatcher;
  platform::InvokeHandler own_commands;  // the dispatcher's handler
  std::unique_ptr<commands::CommandRouter> router;
  // Commands wait while set-up hands the controller and the engine status to the App.
  std::shared_mutex commands_gate;
  std::unique_ptr<DictationHost> dictation;
  // Set by wait() once the shell has ended; it makes a second wait() return at once and tells the
  // destructor that there is nothing left to quit.
  bool exited = false;
  std::string version;  // the running program's
};

// The State is built from parts_, not from the moved-from parameter, so parts_ must be declared
// before state_ in the class.
Program::Program(ProgramParts parts)
    : parts_(std::move(parts)), state_(std::make_unique<State>(component_service(parts_))) {}

// Covers a caller that started the program but did not wait for it: quitting and waiting here give
// the same ordered teardown.
Program::~Program() {
  if (state_ && state_->shell && !state_->exited) {
    state_->shell->quit(0);
    (void)wait();
  }
}

App& Program::app() {
  return state_->app;
}
// Valid just after start() has made the shell; before that there is no object to refer to.
platform::Shell& Program::shell() {
  return *state_->shell;
}

// The order matters: the App's paths, clock, sink and user lookup are set before the services that
// receive the App, the shell exists before the router that refers to it, and the commands are
// built before a window can load a page that calls them. The first failing step returns its error
// and skips the rest; what was already built stays in State for the destructor.
base::Status Program::start(const ProgramContext& context) {
  State& s = *state_;
  s.app.paths = parts_.paths;
  s.app.clock = parts_.clock;
  s.app.events = &s.sink;
  // Reads the account again on each call, so signing in or out takes effect without a restart. An
  // unreadable account counts as no user. account_folder() relies on this to pick the user's
  // folder.
  s.app.current_user = [config_dir = parts_.paths.config_dir]() -> std::optional<std::string> {
    if (!config_dir) return std::nullopt;
    auto account = base::load_account(*config_dir);
    if (!account.ok() || !account.value()) return std::nullopt;
    return account.value()->user;
  };

  // Managed state, in the order of registration.
  s.version = context.version;
  UpdaterConfig updater = default_updater_config();
  updater.public_key = parts_.update_public_key;
  updater.running_version = context.version;
  s.updates = std::make_unique<Updates>(s.app, std::move(updater));
  s.updates_requester = std::make_unique<UpdatesRequester>(*s.updates);
  // Without a factory recordings stays null, which on_exit() checks for.
  if (parts_.make_recordings) s.recordings = parts_.make_recordings(s.app);
  s.app.updates = s.updates_requester.get();
  s.app.components = &s.components;
  s.app.tray = &s.tray;
  s.voice = std::make_unique<VoiceConsent>(s.app);

  // The audio host may be null; then no MicrophoneTests is made and the App is given no pointer to
  // one.
  s.audio = parts_.make_audio_host();
  if (s.audio) {
    s.microphone_tests = std::make_unique<MicrophoneTests>(*s.audio, *s.app.clock, s.sink);
    s.app.microphone_tests = s.microphone_tests.get();
  }

  platform::ShellOptions options;
  options.assets = context.assets;
  options.content_security_policy = context.content_security_policy;
  // The router is built once the shell exists; no page runs before then.
  options.on_invoke = [state = &s](platform::InvokeRequest request, platform::InvokeReply reply) {
    // A shared hold lets commands run side by side, while start_dictation() takes the gate
    // exclusively and so keeps them waiting.
    std::shared_lock gate(state->commands_gate);
    if (state->router) (*state->router)(std::move(request), std::move(reply));
  };
  options.on_close_requested = [this](const std::string& label) {
    return on_close_requested(label);
  };
  options.on_file_drop = [state = &s](const std::string& label, platform::FileDropKind kind,
                                      const std::vector<std::string>& paths) {
    std::shared_lock gate(state->commands_gate);
    if (state->router) state->router->file_drop(label, kind, paths);
  };
  auto shell = parts_.make_shell(std::move(options));
  if (!shell.ok()) return shell.error();
  s.shell = std::move(shell.value());
  s.app.shell = s.shell.get();
  // From here on, events sent by the services reach the shell's windows.
  s.sink.attach(s.shell.get());
  build_commands(context);

  auto main = s.shell->create_window(context.main_window);
  if (!main.ok()) return main.error();
  // Shown before the rest is set up, so that its page loads, lays out and paints while
  // the floating windows, dictation and the tray are made.
  if (auto shown = show_main_window(**main); !shown.ok()) return shown;
  return setup_app();
}

// Sizes and centres the window while it is still hidden, so that it doesn't jump on screen. A
// failed title, show or focus is returned to start(), which then gives up; placement reports
// nothing.
base::Status Program::show_main_window(platform::WebWindow& main) {
  if (auto titled = main.set_title(kProductName); !titled.ok()) return titled;
  place_main_window(main);
  if (auto shown = main.show(); !shown.ok()) return shown;
  return main.set_focus();
}

// The router and the dispatcher need each other: the dispatcher asks the router which paths the
// user chose, and the router hands commands to the dispatcher's handler. The router is made first
// with a callback that looks up own_commands at call time, and own_commands is filled in last. The
// raw pointers given to CommandState stay valid because wait() resets the command bodies before
// recordings, voice and updates.
void Program::build_commands(const ProgramContext& context) {
  State& s = *state_;
  const std::string& version = context.version;
  s.access = context.access;
  commands::CommandState command_state;
  command_state.app = &s.app;
  command_state.sidecar = &s.sidecar;
  command_state.updates = s.updates.get();
  command_state.install_hooks = parts_.make_install_hooks(version);
  command_state.recordings = s.recordings.get();
  command_state.voice = s.voice.get();
  command_state.last_dictation = [] { return last_dictation_text(); };
  command_state.start_microphone_test = [app = &s.app] { test_microphone(*app); };
  command_state.open_sound_settings = [opener = &s.sound_settings] { opener->open(); };
  s.command_bodies = std::make_unique<commands::AppCommandBodies>(std::move(command_state));
  s.router = std::make_unique<commands::CommandRouter>(
      s.access, *s.shell,
      [state = &s](platform::InvokeRequest request, platform::InvokeReply reply) {
        if (state->own_commands) state->own_commands(std::move(request), std::move(reply));
      });
  s.dispatcher = std::make_unique<commands::CommandDispatcher>(
      *s.command_bodies,
      [router = s.router.get()](const std::string& path, commands::PathUse use) {
        return router->chosen_paths().contains(path, use);
      },
      version);
  s.own_commands = s.dispatcher->handler();
}

// The migration goes first because it does nothing once the data folder exists, and because
// load_settings() below should already see the settings it copied.
base::Status Program::setup_app() {
  State& s = *state_;
  // X11 gives the window library no raw device input to switch off: nothing to do.
  migrate_earlier_installation(s.app.paths.data_dir);
  store_app_version(s.version);
  s.voice->sync();
  // Lets a caller run the program without the component work and the update checker.
  if (parts_.start_background_work) {
    start_components(s.app);
    s.updates->spawn_checker();
  }
  // The sidecar is started here just when the stored setting asks for advanced spelling.
  if (load_settings(s.app).advanced_spelling) start_sidecar_worker(s.sidecar, s.app, true);

  if (auto made = create_bubble_window(*s.shell); !made.ok()) return made.error();
  if (auto made = create_review_window(*s.shell); !made.ok()) return made.error();
  start_dictation();
  return build_tray(s.app);
}

// Brings the running window forward. It may be minimized, or hidden by on_close_requested(), so
// both are undone before it gets the focus; a failure in one step doesn't stop the others.
void Program::on_second_instance() {
  if (!state_->shell) return;
  auto main = state_->shell->window(kMainWindowLabel);
  if (!main) return;
  (void)main->unminimize();
  (void)main->show();
  (void)main->set_focus();
}

// Other windows get false. The main window gets true in both cases: with a tray host it is hidden
// and the program keeps running, without one the shell is asked to quit.
bool Program::on_close_requested(const std::string& label) {
  if (label != kMainWindowLabel) return false;
  State& s = *state_;
  if (!s.tray.host_present()) {
    // Nothing shows the icon, so its "Salir" cannot be reached: closing ends the program.
    s.shell->quit(0);
    return true;
  }
  if (auto main = s.shell->window(kMainWindowLabel)) (void)main->hide();
  return true;
}

void Program::start_dictation() {
  State& s = *state_;
  DictationBackends backends;
  if (parts_.make_dictation_backends) {
    backends = parts_.make_dictation_backends();
  } else {
    // Dictation is still started without backends, and this text goes along as the reason.
    backends.failure = "no desktop to dictate into";
  }
  DictationHostOptions options;
  options.shell = s.shell.get();
  options.sidecar = &s.sidecar;
  options.set_tray = [app = &s.app](TrayState state) { set_tray_state(*app, state); };
  options.access_token = [app = &s.app] { return load_access_token(*app); };
  // Waits for running commands to leave the gate and holds new ones back until the dictation host
  // is started. std::shared_mutex isn't recursive, so this must not be reached from a command that
  // holds the gate on the same thread.
  std::unique_lock gate(s.commands_gate);
  s.dictation = DictationHost::start(s.app, std::move(backends), std::move(options));
}

// Called by wait() before it resets anything, while the services that it tells to stop still
// exist.
void Program::on_exit() {
  State& s = *state_;
  s.tray.begin_shutdown();
  stop_languagetool(s.sidecar);
  if (s.recordings) s.recordings->cancel_summary_and_stop_server();
}

// Returns the shell's exit code the first time and 0 on later calls. If start() failed before
// making a shell, there is nothing to wait for, but the teardown below still runs. The App, shell,
// tray, components and sidecar stay until State is destroyed.
int Program::wait() {
  State& s = *state_;
  if (s.exited) return 0;
  const int code = s.shell ? s.shell->wait_for_exit() : 0;
  s.exited = true;
  on_exit();
  // The command workers go before the state that their commands use, and the
  // dictation controller (which the commands send to) after them.
  s.dispatcher.reset();
  // This handler came from the dispatcher just destroyed, so it is dropped before anything could
  // call it again.
  s.own_commands = nullptr;
  // Goes after the dispatcher, whose path check holds a raw pointer to the router.
  s.router.reset();
  s.command_bodies.reset();
  s.voice.reset();
  // Asks running tests to stop and joins their threads while the audio host and the sink still
  // exist.
  s.microphone_tests.reset();
  s.app.microphone_tests = nullptr;
  s.dictation.reset();
  // Reset after the command bodies, which were given a raw pointer to it, as they were to updates.
  s.recordings.reset();
  s.updates.reset();
  s.updates_requester.reset();
  s.app.updates = nullptr;
  return code;
}

}  // namespace talmora::desktop
