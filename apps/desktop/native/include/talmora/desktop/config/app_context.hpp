#pragma once
// The application context: everything the shell needs to know before it starts
// (product, version, identifier, the main window, the content policy, the updater's
// settings, the package facts, the command access table and the embedded front end),
// built once per run from constants by generate_context and read-only afterwards.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/desktop/config/command_access.hpp"
#include "talmora/desktop/config/web_assets.hpp"
#include "talmora/platform/rgba_image.hpp"

namespace talmora::desktop::config {

struct SemanticVersion {
  uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release, build;
  bool operator==(const SemanticVersion&) const = default;
};

// "1.2.3", optionally with "-pre" and "+build"; none for anything else.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct WindowSettings {
  std::string label;
  std::string page;
  bool create_at_start = true;
  std::string title;
  double width = 0, height = 0;
  double min_width = 0, min_height = 0;
  bool visible = false;
  bool focused = false;
  bool focusable = true;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorations = true;
  bool shadow = true;
  bool transparent = false;
  bool fullscreen = false, maximized = false;
  bool always_on_top = false, always_on_bottom = false, visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool drag_drop = true;
  bool zoom_hotkeys = false, browser_extensions = false, incognito = false;
};

struct AppConfiguration {
  std::string product_name;
  std::string main_binary_name;
  std::string version;
  std::string identifier;
  std::vector<WindowSettings> windows;
  std::string content_security_policy;
  std::string dev_url;
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  std::string webview_install_mode;
  // Plugin name to its settings; only "updater".
  std::vector<std::pair<std::string, base::JsonValue>> plugins;

  const WindowSettings* window(std::string_view label) const;
  const base::JsonValue* plugin(std::string_view name) const;
};

struct PackageInformation {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string crate_name;
};

struct AppContext {
  AppConfiguration config;
  WebAssetTable assets;
  std::optional<platform::RgbaImage> default_window_icon;
  PackageInformation package;
  CommandAccessTable access;
};

// Builds the context around the given front end. Constants only; the updater's key
// and service address are build settings.
AppContext generate_context(WebAssetTable assets);

// The configuration as a JSON document (two-space pretty form when written): what the
// shell is built from, for reading and for checks.
base::JsonValue configuration_json(const AppConfiguration& config);

// The updater's settings as the configuration holds them.
base::JsonValue updater_settings();

}  // namespace talmora::desktop::config
