/*
 * Receives each command a page invokes, checks it against the access table and sends it to its
 * handler. Commands without a plugin prefix go to the app's own handler, while event subscriptions
 * and file dialogs are dealt with here. Listeners are kept per window under mutex_. Paths picked
 * in a dialog or dropped on the main window are recorded in chosen_ with the use they were picked
 * for, before the page hears of them, so a later command can ask whether a path was chosen by the
 * user.
 */
#include "talmora/desktop/commands/command_router.hpp"

#include <algorithm>

namespace talmora::desktop::commands {

namespace {

using base::JsonValue;

const JsonValue* member(const JsonValue& object, std::string_view key) {
  const base::JsonObject* o = object.as_object();
  // Null covers both a value that is not an object and an absent key, so callers can test the kind
  // and the presence at once.
  return o ? base::json_lookup(*o, key).value : nullptr;
}

// Event names as pages may use them: letters, digits, "-", "/", ":" and "_".
bool valid_event_name(const std::string& name) {
  // The limit counts bytes, and the empty name is refused here because all_of would accept it.
  if (name.empty() || name.size() > 100) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

std::string invalid_argument(std::string_view command, std::string_view argument) {
  return "El comando " + std::string(command) + " recibió un valor no válido en " +
         std::string(argument) + ".";
}

}  // namespace

void ChosenPaths::add(const std::string& path, PathUse use) {
  std::lock_guard lock(mutex_);
  // Path and use form the key together: a file opened for reading does not count as chosen for
  // saving. The match is on the exact string, so another spelling of the same path is not found.
  paths_.insert({path, use});
}

bool ChosenPaths::contains(const std::string& path, PathUse use) const {
  std::lock_guard lock(mutex_);
  return paths_.count({path, use}) > 0;
}

CommandRouter::CommandRouter(const config::CommandAccessTable& access, platform::Shell& shell,
                             platform::InvokeHandler own_commands)
    : access_(access), shell_(shell), own_commands_(std::move(own_commands)) {}

void CommandRouter::operator()(platform::InvokeRequest request, platform::InvokeReply reply) {
  // The access check comes before any routing, so a refused command reaches no handler and has no
  // effect.
  auto allowed = config::check_command(
      access_, {request.command, request.window, request.window, request.origin});
  if (!allowed.ok()) {
    reply(allowed.error());
    return;
  }
  const auto plugin = config::split_plugin_command(request.command);
  if (!plugin) {
    if (own_commands_) {
      // The request is moved away here, so nothing below may read it; the branch returns straight
      // after.
      own_commands_(std::move(request), reply);
    } else {
      reply(base::error("Comando desconocido: " + request.command));
    }
    return;
  }
  if (plugin->plugin == "event" && plugin->command == "listen") return listen(request, reply);
  if (plugin->plugin == "event" && plugin->command == "unlisten") return unlisten(request, reply);
  if (plugin->plugin == "dialog" && plugin->command == "open") {
    return file_dialog(false, request, reply);
  }
  if (plugin->plugin == "dialog" && plugin->command == "save") {
    return file_dialog(true, request, reply);
  }
  // A plugin command that the access table allows but that has no branch above still gets an
  // answer, so the page is not left waiting.
  reply(base::error("Comando desconocido: " + request.command));
}

void CommandRouter::listen(const platform::InvokeRequest& request,
                           const platform::InvokeReply& reply) {
  const JsonValue* event = member(request.args, "event");
  const JsonValue* handler = member(request.args, "handler");
  const std::string* name = event ? event->as_string() : nullptr;
  const auto id = handler ? handler->as_uint64() : std::nullopt;
  if (!name || !valid_event_name(*name)) {
    reply(base::error(invalid_argument(request.command, "event")));
    return;
  }
  if (!id) {
    reply(base::error(invalid_argument(request.command, "handler")));
    return;
  }
  // Being allowed to call listen is not enough: each event is also checked for the window that
  // asks.
  if (!config::event_allowed(access_, request.window, *name)) {
    reply(base::error("El evento " + *name + " no está permitido en la ventana " + request.window +
                      "."));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Ids are kept per window, so two windows may use the same one. Listening again with an id
    // already in use replaces its event.
    listeners_[request.window][*id] = *name;
  }
  // The handler id doubles as the listener's id, and the page passes it back as eventId to
  // unlisten. The lock is already released when the reply runs.
  reply(JsonValue(*id));
}

void CommandRouter::unlisten(const platform::InvokeRequest& request,
                             const platform::InvokeReply& reply) {
  const JsonValue* event_id = member(request.args, "eventId");
  const auto id = event_id ? event_id->as_uint64() : std::nullopt;
  if (!id) {
    reply(base::error(invalid_argument(request.command, "eventId")));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    auto window = listeners_.find(request.window);
    // An unknown window or id is not an error, so a repeated unlisten also gets null.
    if (window != listeners_.end()) window->second.erase(*id);
  }
  reply(JsonValue(nullptr));
}

std::vector<std::string> CommandRouter::listened_events(const std::string& window) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  // find is used because indexing would add an empty entry for a window that never listened. An
  // event with two listeners appears twice in the result.
  auto it = listeners_.find(window);
  if (it == listeners_.end()) return out;
  for (const auto& [id, event] : it->second) out.push_back(event);
  return out;
}

void CommandRouter::file_dialog(bool save, const platform::InvokeRequest& request,
                                const platform::InvokeReply& reply) {
  platform::FileDialogOptions options;
  options.save = save;
  const JsonValue* given = member(request.args, "options");
  // Absent or null options keep the defaults; any other value that is not an object is refused.
  if (given && !given->is_null() && !given->as_object()) {
    reply(base::error(invalid_argument(request.command, "options")));
    return;
  }
  if (given && given->as_object()) {
    // Both helpers return false only for a value of the wrong type. An absent or null key returns
    // true and leaves the default in place.
    auto text = [&](std::string_view key, std::string& out) {
      const JsonValue* v = member(*given, key);
      if (!v || v->is_null()) return true;
      if (!v->as_string()) return false;
      out = *v->as_string();
      return true;
    };
    auto flag = [&](std::string_view key, bool& out) {
      const JsonValue* v = member(*given, key);
      if (!v || v->is_null()) return true;
      if (!v->as_bool()) return false;
      out = *v->as_bool();
      return true;
    };
    bool ok = text("title", options.title) && text("defaultPath", options.default_path);
    // These two flags apply to opening only, so a save dialog ignores them even when their type is
    // wrong.
    if (!save)
      ok = ok && flag("multiple", options.multiple) && flag("directory", options.directory);
    if (const JsonValue* filters = member(*given, "filters");
        ok && filters && !filters->is_null()) {
      const base::JsonArray* list = filters->as_array();
      ok = list != nullptr;
      for (std::size_t i = 0; ok && i < list->size(); ++i) {
        platform::FileFilter filter;
        const JsonValue* fname = member((*list)[i], "name");
        const JsonValue* exts = member((*list)[i], "extensions");
        // Each filter needs a name and an extension list. An entry that is not an object fails
        // here too, since member returns null for it.
        ok = fname && fname->as_string() && exts && exts->as_array();
        if (!ok) break;
        filter.name = *fname->as_string();
        for (const auto& ext : *exts->as_array()) {
          ok = ext.as_string() != nullptr;
          // This leaves only the inner loop. The unfinished filter is still appended, but ok is
          // now false, so the request is refused before the dialog opens.
          if (!ok) break;
          filter.extensions.push_back(*ext.as_string());
        }
        options.filters.push_back(std::move(filter));
      }
    }
    if (!ok) {
      reply(base::error(invalid_argument(request.command, "options")));
      return;
    }
  }
  // Read before options is moved into the call below.
  const bool multiple = !save && options.multiple;
  const PathUse use = save ? PathUse::kSave : PathUse::kRead;
  shell_.show_file_dialog(
      request.window, std::move(options),
      [this, reply, multiple, use](base::Result<std::vector<std::string>> chosen) {
        if (!chosen.ok()) {
          reply(chosen.error());
          return;
        }
        const auto& paths = chosen.value();
        // Paths are recorded before the reply, so a command the page sends on receiving them
        // already finds them in chosen_.
        for (const auto& path : paths) chosen_.add(path, use);
        // No path gives null. With multiple set the answer is an array even for a single path,
        // otherwise it is one string.
        if (paths.empty()) {
          reply(JsonValue(nullptr));
        } else if (multiple) {
          base::JsonArray list(paths.begin(), paths.end());
          reply(JsonValue(std::move(list)));
        } else {
          reply(JsonValue(paths.front()));
        }
      });
}

void CommandRouter::file_drop(const std::string& label, platform::FileDropKind kind,
                              const std::vector<std::string>& paths) {
  // Drops on other windows are ignored completely: nothing is recorded and no event is sent.
  if (label != "main") return;
  // Only the actual drop records paths. Other drag stages are still passed to the page, but merely
  // dragging a file over the window does not make it chosen.
  if (kind == platform::FileDropKind::drop) {
    for (const auto& path : paths) chosen_.add(path, PathUse::kRead);
  }
  shell_.emit_to(label, "file-drop",
                 base::JsonObject{{"kind", std::string(platform::file_drop_kind_name(kind))},
                                  {"paths", base::JsonArray(paths.begin(), paths.end())}});
}

}  // namespace talmora::desktop::commands
