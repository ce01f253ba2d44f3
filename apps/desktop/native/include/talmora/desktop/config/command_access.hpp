#pragma once
// Which window may call which command. Plugin commands ("plugin:<plugin>|<command>")
// run only when the access table, resolved from the plugins' permission manifests and
// the program's grant, holds an entry for the calling window; the program's own
// commands and the events a page may follow are limited per window as well (the
// floating windows get only what their pages use; file, typing and service commands
// answer only "main"). Built once with the application context, then read-only.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/result.hpp"

namespace talmora::desktop::config {

struct CommandPermission {
  std::string identifier;
  std::vector<std::string> allowed;
  std::vector<std::string> denied;
};

struct PermissionManifest {
  std::string name;                      // "core:window", "dialog", ...
  std::vector<std::string> default_set;  // identifiers of its default permission set
  std::map<std::string, CommandPermission> permissions;
};

// The twelve manifests, keyed by name (byte order).
std::map<std::string, PermissionManifest> permission_manifests();

struct CommandAccessEntry {
  bool local = true;                  // only the program's own page
  std::vector<std::string> windows;   // label patterns, byte order
  std::vector<std::string> webviews;  // none
};

// One grant of the program's capability: the windows and the permission
// identifiers they receive ("core:default", "dialog:allow-open", ...).
struct Grant {
  std::vector<std::string> windows;
  std::vector<std::string> permissions;
};

struct CommandAccessTable {
  std::map<std::string, std::vector<CommandAccessEntry>> allowed;  // key: "plugin:p|c"
  std::map<std::string, std::vector<CommandAccessEntry>> denied;
  std::map<std::string, PermissionManifest> manifests;
  // The program's own commands and events each window may use; "*" allows all.
  std::map<std::string, std::set<std::string>> own_commands;
  std::map<std::string, std::set<std::string>> events;
};

// The program's capability (config/capabilities/default.json) as compiled in.
std::string_view default_capability_json();

// Resolves a capability document against the manifests; an error for an unknown
// identifier or a malformed document.
base::Result<CommandAccessTable> resolve_capability(
    std::string_view capability_json, std::map<std::string, PermissionManifest> manifests);

// The table of this program.
CommandAccessTable build_command_access();

struct AccessRequest {
  std::string_view command;  // "get_settings" or "plugin:event|listen"
  std::string_view window;   // label of the calling window
  std::string_view webview;  // label of the calling web view (the window's here)
  std::string_view origin;   // origin of the request, "app://<window>" for our page
};

// The key of a plugin command, or none for one of the program's own commands.
struct PluginCommand {
  std::string plugin;
  std::string command;
};
std::optional<PluginCommand> split_plugin_command(std::string_view name);

// Run it, or the refusal text.
base::Status check_command(const CommandAccessTable& table, const AccessRequest& request);

// Whether the window's page may follow the event.
bool event_allowed(const CommandAccessTable& table, std::string_view window,
                   std::string_view event);

}  // namespace talmora::desktop::config
