/*
 * Decides which commands a window may call and which events are open to it. resolve_capability
 * turns the capability JSON and the permission manifests into a CommandAccessTable; check_command
 * and event_allowed then only read that table. Plugin commands are kept under keys of the form
 * "plugin:name|command" with window patterns, and a denial beats a grant. The program's own
 * commands and the events are kept per exact window label, where "*" stands for any name. What is
 * not listed is refused.
 */
#include "talmora/desktop/config/command_access.hpp"

#include <algorithm>

#include "talmora/base/json.hpp"

namespace talmora::desktop::config {

namespace {

using base::JsonValue;

// A window label pattern: "*" any run of characters, "?" one character.
bool glob_match(std::string_view pattern, std::string_view text) {
  // star is the place of the last "*" in the pattern and mark the place in the text up to which
  // that star has matched. Going back to the last star is enough, so there is no recursion.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      // Mismatch after a star: let the star take one more character and try the rest again. For
      // "a*c" and "abcc" the star first takes "b", the first "c" then matches too early, and the
      // star grows to "bc" so that the last "c" fits.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up, so the match holds only if nothing but stars, which also match nothing,
  // was left in the pattern.
  return p == pattern.size();
}

// Drops the "core:" prefix for the command keys: "core:window" gives "window", while a name
// without the prefix stays as it is.
std::string plugin_name(std::string_view manifest) {
  constexpr std::string_view core = "core:";
  return std::string(manifest.starts_with(core) ? manifest.substr(core.size()) : manifest);
}

// One item that is not a string fails the whole list. The parameter what only names the member in
// the error text.
base::Result<std::vector<std::string>> string_list(const JsonValue* value, std::string_view what) {
  const base::JsonArray* array = value ? value->as_array() : nullptr;
  if (!array) return base::error(std::string("Capacidad no válida: falta ") + std::string(what));
  std::vector<std::string> out;
  for (const auto& item : *array) {
    const std::string* text = item.as_string();
    if (!text) return base::error(std::string("Capacidad no válida: ") + std::string(what));
    out.push_back(*text);
  }
  return out;
}

// Holds a reference to the manifests, so the map must not be moved or changed while identifiers
// are being expanded.
struct Expander {
  const std::map<std::string, PermissionManifest>& manifests;

  // Appends the permissions an identifier stands for: a default set by its members,
  // recursively; anything else by itself.
  base::Status expand(const std::string& identifier,
                      std::vector<std::pair<std::string, CommandPermission>>& out,
                      int depth = 0) const {
    // Bounds the recursion, since a default set that leads back to itself would never end. The
    // identifier in the grant is depth 0, and depth 9 is refused.
    if (depth > 8) return base::error("Capacidad no válida: conjuntos anidados: " + identifier);
    // Splits at the last colon because manifest names can hold one: "core:window:default" is the
    // set "default" of "core:window".
    const auto colon = identifier.rfind(':');
    if (colon == std::string::npos) return base::error("Permiso desconocido: " + identifier);
    const std::string manifest_name = identifier.substr(0, colon);
    const std::string id = identifier.substr(colon + 1);
    auto manifest = manifests.find(manifest_name);
    if (manifest == manifests.end()) return base::error("Permiso desconocido: " + identifier);
    if (id == "default") {
      for (const auto& member : manifest->second.default_set) {
        // A member without a colon belongs to the manifest of its set; one with a colon is already
        // a full identifier and may point to another manifest.
        const std::string full =
            member.find(':') == std::string::npos ? manifest_name + ":" + member : member;
        auto status = expand(full, out, depth + 1);
        if (!status.ok()) return status;
      }
      return {};
    }
    auto permission = manifest->second.permissions.find(id);
    if (permission == manifest->second.permissions.end()) {
      return base::error("Permiso desconocido: " + identifier);
    }
    out.emplace_back(manifest_name, permission->second);
    return {};
  }
};

// Gathers all windows for a key in its first entry. Patterns are kept sorted and without repeats,
// so the order of the grants and permissions that name the same command does not show in the
// table.
void add_entry(std::map<std::string, std::vector<CommandAccessEntry>>& map, const std::string& key,
               const std::vector<std::string>& windows) {
  auto& entries = map[key];
  if (entries.empty()) entries.push_back({});
  auto& patterns = entries.front().windows;
  for (const auto& w : windows) {
    if (std::find(patterns.begin(), patterns.end(), w) == patterns.end()) patterns.push_back(w);
  }
  std::sort(patterns.begin(), patterns.end());
}

base::Result<std::map<std::string, std::set<std::string>>> window_lists(const JsonValue* value,
                                                                        std::string_view what) {
  const base::JsonObject* object = value ? value->as_object() : nullptr;
  if (!object) return base::error(std::string("Capacidad no válida: falta ") + std::string(what));
  std::map<std::string, std::set<std::string>> out;
  for (const auto& [window, list] : *object) {
    auto names = string_list(&list, what);
    if (!names.ok()) return names.error();
    // Inserts instead of assigning, so a window label given twice in the JSON gets the names of
    // both lists.
    out[window].insert(names.value().begin(), names.value().end());
  }
  return out;
}

// The window label must match exactly; patterns are not applied to it. Only the names have a
// wildcard, and there "*" is the whole entry and not part of a pattern.
bool listed(const std::map<std::string, std::set<std::string>>& lists, std::string_view window,
            std::string_view name) {
  auto it = lists.find(std::string(window));
  if (it == lists.end()) return false;
  return it->second.count("*") || it->second.count(std::string(name));
}

}  // namespace

std::optional<PluginCommand> split_plugin_command(std::string_view name) {
  constexpr std::string_view prefix = "plugin:";
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  const auto bar = name.find('|');
  // Without a bar the command is left empty. Otherwise the first bar splits, so "plugin:a|b|c"
  // gives "a" and "b|c".
  if (bar == std::string_view::npos) return PluginCommand{std::string(name), ""};
  return PluginCommand{std::string(name.substr(0, bar)), std::string(name.substr(bar + 1))};
}

base::Result<CommandAccessTable> resolve_capability(
    std::string_view capability_json, std::map<std::string, PermissionManifest> manifests) {
  auto parsed = base::parse_json(capability_json);
  const base::JsonObject* root = parsed ? parsed->as_object() : nullptr;
  if (!root) return base::error("Capacidad no válida: no es un objeto JSON.");
  CommandAccessTable table;
  const Expander expander{manifests};

  const JsonValue* grants = base::json_lookup(*root, "grants").value;
  const base::JsonArray* grant_list = grants ? grants->as_array() : nullptr;
  if (!grant_list) return base::error("Capacidad no válida: falta grants");
  for (const auto& grant : *grant_list) {
    const base::JsonObject* object = grant.as_object();
    if (!object) return base::error("Capacidad no válida: grants");
    auto windows = string_list(base::json_lookup(*object, "windows").value, "windows");
    if (!windows.ok()) return windows.error();
    auto identifiers = string_list(base::json_lookup(*object, "permissions").value, "permissions");
    if (!identifiers.ok()) return identifiers.error();
    // Fresh for each grant, so the permissions of one grant are not joined to the windows of the
    // next.
    std::vector<std::pair<std::string, CommandPermission>> permissions;
    for (const auto& identifier : identifiers.value()) {
      auto status = expander.expand(identifier, permissions);
      if (!status.ok()) return status.error();
    }
    // Allowed and denied commands both take the windows of this grant. A command "close" in the
    // manifest "core:window" is stored under "plugin:window|close", the same text a caller sends.
    for (const auto& [manifest, permission] : permissions) {
      for (const auto& c : permission.allowed) {
        add_entry(table.allowed, "plugin:" + plugin_name(manifest) + "|" + c, windows.value());
      }
      for (const auto& c : permission.denied) {
        add_entry(table.denied, "plugin:" + plugin_name(manifest) + "|" + c, windows.value());
      }
    }
  }
  // "commands" and "events" must both be present as objects, though either may be empty, which
  // leaves the windows without any.
  auto commands = window_lists(base::json_lookup(*root, "commands").value, "commands");
  if (!commands.ok()) return commands.error();
  auto events = window_lists(base::json_lookup(*root, "events").value, "events");
  if (!events.ok()) return events.error();
  table.own_commands = std::move(commands.value());
  table.events = std::move(events.value());
  // Moved only now, because the expander refers to this map throughout the loop over the grants.
  table.manifests = std::move(manifests);
  return table;
}

CommandAccessTable build_command_access() {
  auto table = resolve_capability(default_capability_json(), permission_manifests());
  // The capability is compiled in and checked by the tests; a failure here is a
  // broken build, and a program without its access table must not start.
  if (!table.ok()) std::terminate();
  return std::move(table.value());
}

base::Status check_command(const CommandAccessTable& table, const AccessRequest& request) {
  const std::string refused = "El comando " + std::string(request.command) +
                              " no está permitido en la ventana " + std::string(request.window) +
                              ".";
  // Only the program's own page, loaded in the calling window, may call anything.
  if (request.origin != "app://" + std::string(request.window)) return base::error(refused);
  // Names without the "plugin:" prefix are the program's own commands, looked up by exact label.
  // The split result is not needed, only whether the prefix is there.
  if (!split_plugin_command(request.command)) {
    return listed(table.own_commands, request.window, request.command) ? base::Status{}
                                                                       : base::error(refused);
  }
  // The request is used as the key unchanged, so it must be spelled as resolve_capability built
  // it, without "core:".
  const std::string key(request.command);
  auto matches = [&](const std::vector<CommandAccessEntry>& entries) {
    for (const auto& entry : entries) {
      // The origin check has already admitted only the program's own page, so entries that are not
      // local cannot apply.
      if (!entry.local) continue;
      for (const auto& pattern : entry.windows) {
        if (glob_match(pattern, request.window)) return true;
      }
      // Either kind of pattern is enough: an entry matches when one of its window patterns or one
      // of its webview patterns fits.
      for (const auto& pattern : entry.webviews) {
        if (glob_match(pattern, request.webview)) return true;
      }
    }
    return false;
  };
  // Denials come first, so a command both denied and allowed for a window is refused whatever the
  // order of the grants.
  if (auto denied = table.denied.find(key);
      denied != table.denied.end() && matches(denied->second)) {
    return base::error(refused);
  }
  auto allowed = table.allowed.find(key);
  // A command without an entry and one granted only to other windows get the same refusal text.
  if (allowed == table.allowed.end() || !matches(allowed->second)) return base::error(refused);
  return {};
}

// Uses the same lookup as the program's own commands: a window missing from the table has no
// events, and "*" in its list opens all of them.
bool event_allowed(const CommandAccessTable& table, std::string_view window,
                   std::string_view event) {
  return listed(table.events, window, event);
}

}  // namespace talmora::desktop::config
