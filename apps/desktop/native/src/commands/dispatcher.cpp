/*
 * Turns a command request from a window into one answer. The handler unpacks the request and looks
 * the name up in a fixed table; an unknown name is answered with an error at once. A known command
 * is either answered through the bodies' event order or posted to the worker pool, as its table
 * entry says. Both routes end in the same run step, which checks the window, lets the entry's
 * function read its arguments, calls the shared command bodies and turns exceptions into an error
 * answer.
 */
#include "talmora/desktop/commands/dispatcher.hpp"

#include <array>
#include <exception>

#include "talmora/desktop/commands/app_info.hpp"
#include "talmora/desktop/commands/command_args.hpp"

namespace talmora::desktop::commands {

namespace {

// The fixed answer of voice_accept, which is listed as a command but never reaches the bodies.
inline constexpr char kVoiceDonationUnavailableText[] = "La donación de voz no está disponible.";
inline constexpr char kCommandFailedText[] = "El comando falló de forma inesperada.";

// What a table function gets to work with. Apart from the stop token it holds references and a
// view, so it must not outlive the run call that builds it.
struct Context {
  const CommandArgs& args;
  CommandBodies& bodies;
  const PathChosen& path_chosen;
  std::string_view version;
  std::stop_token stop;  // the worker's, for the task commands
};

using Body = Answer (*)(const Context&);

struct CommandEntry {
  std::string_view name;
  CommandTraits traits;
  Body body;
};

// The flag is main_only: false lets any window call the command, true lets just the window named
// "main" do so. kTask sends the command to the worker pool instead of the event order.
constexpr CommandTraits kMain{CommandRuns::kMain, false};
constexpr CommandTraits kMainOnly{CommandRuns::kMain, true};
constexpr CommandTraits kTaskMainOnly{CommandRuns::kTask, true};

// Reads one argument into `out`, or leaves the call's error in `error`.
#define TAKE(out, read)                            \
  auto out##_read = (read);                        \
  if (!out##_read.ok()) return out##_read.error(); \
  auto out = std::move(out##_read.value())

// Shared by the three commands that render a recording. It reads the arguments, checks the path if
// there is one, and hands both to `then`; without a path, `then` gets an empty string. The path is
// checked after the other arguments, so a malformed argument is reported before a path that was
// not chosen.
Answer render_request(const Context& c, bool with_path,
                      Answer (*then)(const Context&, const std::string&, const RenderRequest&)) {
  std::string path;
  if (with_path) {
    TAKE(read_path, c.args.text("path"));
    path = std::move(read_path);
  }
  TAKE(which, c.args.text("which"));
  TAKE(names, c.args.texts("names"));
  TAKE(times, c.args.flag("times"));
  // An empty path_chosen function refuses the path, just as a false result does. Nothing is
  // written to a path that has not been accepted for saving.
  if (with_path && !(c.path_chosen && c.path_chosen(path, PathUse::kSave))) {
    return base::error(std::string(kPathNotChosenText));
  }
  return then(c, path, RenderRequest{std::move(which), std::move(names), times});
}

// Adding a command means adding an entry here: lookup, traits and the list of names all read this
// table. The lambdas capture nothing, which is what lets them convert to the plain function
// pointer in Body. Cancel and status commands run on the main route, so they do not wait for a
// free worker while a long task holds one.
const std::array kCommands = std::to_array<CommandEntry>({
    {"app_info", kMain, [](const Context& c) -> Answer { return app_info_json(c.version); }},
    {"get_settings", kMainOnly, [](const Context& c) { return c.bodies.get_settings(); }},
    {"set_specialty", kMainOnly,
     [](const Context& c) -> Answer {
       TAKE(specialty, c.args.specialty("specialty"));
       return c.bodies.set_specialty(specialty);
     }},
    {"set_advanced_spelling", kMainOnly,
     [](const Context& c) -> Answer {
       TAKE(on, c.args.flag("on"));
       return c.bodies.set_advanced_spelling(on);
     }},
    {"finish_onboarding", kMainOnly, [](const Context& c) { return c.bodies.finish_onboarding(); }},
    {"engine_status", kMain, [](const Context& c) { return c.bodies.engine_status(); }},
    {"spelling_state", kMain, [](const Context& c) { return c.bodies.spelling_state(); }},
    {"dictation_paused", kMain, [](const Context& c) { return c.bodies.dictation_paused(); }},
    {"test_microphone", kMainOnly, [](const Context& c) { return c.bodies.test_microphone(); }},
    {"open_microphone_settings", kMain,
     [](const Context& c) { return c.bodies.open_microphone_settings(); }},
    {"open_accessibility_settings", kMain,
     [](const Context& c) { return c.bodies.open_accessibility_settings(); }},
    {"voice_commands", kMain, [](const Context&) -> Answer { return voice_commands_json(); }},
    {"get_templates", kMainOnly, [](const Context& c) { return c.bodies.get_templates(); }},
    {"save_templates", kMainOnly,
     [](const Context& c) -> Answer {
       TAKE(templates, c.args.templates("templates"));
       return c.bodies.save_templates(std::move(templates));
     }},
    {"get_dictionary", kMainOnly, [](const Context& c) { return c.bodies.get_dictionary(); }},
    {"save_dictionary", kMainOnly,
     [](const Context& c) -> Answer {
       TAKE(entries, c.args.entries("entries"));
       return c.bodies.save_dictionary(std::move(entries));
     }},
    {"parse_dictionary", kMainOnly,
     [](const Context& c) -> Answer {
       TAKE(text, c.args.text("text"));
       return c.bodies.parse_dictionary(text);
     }},
    {"dictionary_text", kMainOnly,
     [](const Context& c) -> Answer {
       TAKE(entries, c.args.entries("entries"));
       return c.bodies.dictionary_text(entries);
     }},
    {"last_dictation", kMainOnly, [](const Context& c) { return c.bodies.last_dictation(); }},
    {"arm_text", kMainOnly,
     [](const Context& c) -> Answer {
       TAKE(text, c.args.optional_text("text"));
       return c.bodies.arm_text(std::move(text));
     }},
    {"components_progress", kMain,
     [](const Context& c) { return c.bodies.components_progress(); }},
    {"retry_components", kMainOnly, [](const Context& c) { return c.bodies.retry_components(); }},
    {"start_recording", kTaskMainOnly,
     [](const Context& c) -> Answer {
       TAKE(path, c.args.text("path"));
       TAKE(speakers, c.args.flag("speakers"));
       TAKE(count, c.args.count("count"));
       TAKE(precise, c.args.flag("precise"));
       // The path must have been chosen for reading; a path accepted for saving is a different
       // question to path_chosen.
       if (!(c.path_chosen && c.path_chosen(path, PathUse::kRead))) {
         return base::error(std::string(kPathNotChosenText));
       }
       return c.bodies.start_recording(path, speakers, count, precise);
     }},
    {"cancel_recording", kMain, [](const Context& c) { return c.bodies.cancel_recording(); }},
    {"recording_status", kMain, [](const Context& c) { return c.bodies.recording_status(); }},
    {"recording_text", kMainOnly,
     [](const Context& c) {
       return render_request(c, false, [](const Context& c, const std::string&,
                                          const RenderRequest& r) {
         return c.bodies.recording_text(r);
       });
     }},
    {"save_recording", kMainOnly,
     [](const Context& c) {
       return render_request(c, true, [](const Context& c, const std::string& path,
                                         const RenderRequest& r) {
         return c.bodies.save_recording(path, r);
       });
     }},
    {"write_recording", kMainOnly,
     [](const Context& c) {
       return render_request(c, false, [](const Context& c, const std::string&,
                                          const RenderRequest& r) {
         return c.bodies.write_recording(r);
       });
     }},
    {"recording_speakers", kMain, [](const Context& c) { return c.bodies.recording_speakers(); }},
    {"start_summary", kMainOnly,
     [](const Context& c) -> Answer {
       TAKE(names, c.args.texts("names"));
       return c.bodies.start_summary(names);
     }},
    {"cancel_summary", kMain, [](const Context& c) { return c.bodies.cancel_summary(); }},
    {"cancel_long", kMain, [](const Context& c) { return c.bodies.cancel_long(); }},
    {"long_status", kMain, [](const Context& c) { return c.bodies.long_status(); }},
    {"update_state", kMain, [](const Context& c) { return c.bodies.update_state(); }},
    {"install_update", kTaskMainOnly,
     [](const Context& c) { return c.bodies.install_update(c.stop); }},
    {"voice_status", kTaskMainOnly, [](const Context& c) { return c.bodies.voice_status(c.stop); }},
    {"voice_withdraw", kTaskMainOnly,
     [](const Context& c) { return c.bodies.voice_withdraw(c.stop); }},
    {"voice_accept", kTaskMainOnly,
     [](const Context&) -> Answer { return base::error(kVoiceDonationUnavailableText); }},
});

#undef TAKE

// The first match wins, so a name repeated further down the table would never be reached. The
// pointer stays valid for the whole run, since the table is never changed.
const CommandEntry* find_entry(std::string_view name) {
  for (const auto& entry : kCommands) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace

// For example, "get_settings" and "overlay" give "El comando get_settings no está permitido en la
// ventana overlay."
std::string window_refused_text(std::string_view command, std::string_view window) {
  return "El comando " + std::string(command) + " no está permitido en la ventana " +
         std::string(window) + ".";
}

// Returns null for an unknown name, so callers must test the result before reading the traits.
const CommandTraits* find_command(std::string_view name) {
  const CommandEntry* entry = find_entry(name);
  return entry ? &entry->traits : nullptr;
}

// The names come in table order and are views of string literals, so they stay valid after the
// vector is gone.
std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const auto& entry : kCommands) names.push_back(entry.name);
  return names;
}

CommandDispatcher::CommandDispatcher(CommandBodies& bodies, PathChosen path_chosen,
                                     std::string version, std::size_t task_threads)
    : bodies_(bodies),
      path_chosen_(std::move(path_chosen)),
      version_(std::move(version)),
      tasks_(task_threads) {}

Answer CommandDispatcher::run(const CommandCall& call, std::stop_token stop) {
  const CommandEntry* entry = find_entry(call.name);
  // The window is checked before any argument is read, so a refused window learns nothing about
  // whether its arguments were well formed.
  if (entry->traits.main_only && call.window != "main") {
    return base::error(window_refused_text(call.name, call.window));
  }
  const CommandArgs args(call.name, call.args);
  // A body that throws still gives an answer, so the page is not left waiting. On a worker thread,
  // an exception that got past here would end the process.
  try {
    return entry->body(Context{args, bodies_, path_chosen_, version_, stop});
  } catch (const std::exception&) {
    return base::error(kCommandFailedText);
  }
}

// Returns false, without having replied, just for an unknown name; the caller then owes the
// answer. True means that the command was handed on, not that it succeeded.
bool CommandDispatcher::dispatch_command(CommandCall call) {
  const CommandEntry* entry = find_entry(call.name);
  if (!entry) return false;
  if (entry->traits.runs == CommandRuns::kMain) {
    // The lambda refers to the local `call`, so it must be run before this function returns.
    bodies_.answer_in_event_order(entry->name, [&] { call.reply(run(call)); });
    return true;
  }
  // The call is moved into the task because it outlives this function. The task also keeps `this`,
  // so the dispatcher must stay alive until its workers are done.
  tasks_.post(
      [this, call = std::move(call)](std::stop_token stop) { call.reply(run(call, stop)); });
  return true;
}

platform::InvokeHandler CommandDispatcher::handler() {
  return [this](platform::InvokeRequest request, platform::InvokeReply reply) {
    // Copied first because the command is moved into the call below, and the error text still
    // needs the name.
    std::string name = request.command;
    if (!dispatch_command(CommandCall{std::move(request.command), std::move(request.args),
                                      std::move(request.window), reply})) {
      reply(base::error(command_not_found_text(name)));
    }
  };
}

}  // namespace talmora::desktop::commands
