// The permission manifests of the shell's plugins. Every command c has "allow-c" and
// "deny-c" (underscores written as dashes), except in "dialog", whose three message
// boxes share the one command `message`.
#include <utility>

#include "talmora/desktop/config/command_access.hpp"

namespace talmora::desktop::config {

namespace {

// Takes its argument by value, so the caller keeps the underscored spelling while the copy is
// changed in place: "set_as_app_menu" gives "set-as-app-menu". A name without underscores comes
// back as it was.
std::string dashed(std::string name) {
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

// Builds a manifest from bare command names, writing both permissions of each command so that no
// list of them is kept by hand. The default set is stored as given and is not checked against the
// permissions made here: a misspelt entry raises no error at this point, so each "allow-" name in
// it must match the dashed form of a command in the same call.
PermissionManifest by_rule(std::string name, const std::vector<std::string>& commands,
                           std::vector<std::string> default_set) {
  PermissionManifest m;
  m.name = std::move(name);
  m.default_set = std::move(default_set);
  // Two names that differ only in '_' and '-' would give the same keys, and the later one would
  // replace the earlier; a name listed twice just writes the same entries again.
  for (const auto& c : commands) {
    const std::string allow = "allow-" + dashed(c);
    const std::string deny = "deny-" + dashed(c);
    // Only the permission's own name is dashed; the command inside keeps its underscores. For
    // `is_checked`, "allow-is-checked" carries `is_checked` in its first list and
    // "deny-is-checked" carries it in its second.
    m.permissions[allow] = {allow, {c}, {}};
    m.permissions[deny] = {deny, {}, {c}};
  }
  return m;
}

}  // namespace

// The shell's own version command (the one that reports the shell's version).
inline constexpr const char* kShellVersionCommand = "shell_version";

// Builds the whole map anew on each call, keyed by the manifest's own name, so a caller may change
// its copy freely. A new plugin needs one more add here, and a new "core:" part also needs its
// ":default" entry in the core manifest to belong to the core default.
std::map<std::string, PermissionManifest> permission_manifests() {
  std::map<std::string, PermissionManifest> all;
  // The key is taken from the manifest itself, so the two cannot differ. emplace keeps the first
  // entry for a name: a second manifest added under the same name would be dropped, not merged.
  auto add = [&all](PermissionManifest m) { all.emplace(m.name, std::move(m)); };

  // An umbrella with no permissions of its own: its default set only names the default sets of the
  // nine "core:" manifests added below. It is filled by hand because by_rule has no commands to
  // work on here.
  PermissionManifest core;
  core.name = "core";
  // These entries carry the full manifest name before ":default", while the other manifests list
  // bare permission names of their own. Renaming a "core:" manifest means changing its entry here
  // as well.
  core.default_set = {"core:path:default",      "core:event:default", "core:window:default",
                      "core:webview:default",   "core:app:default",   "core:image:default",
                      "core:resources:default", "core:menu:default",  "core:tray:default"};
  add(std::move(core));

  // Half of the sixteen commands are in the default: the ones that report name, version,
  // identifier, bundle type and multi-window support, and the listener pair. Hiding, showing,
  // exit, theme, dock, window icon and data store commands stay out. The shell's version command
  // goes through one constant in both lists, so "shell_version" and "allow-shell-version" change
  // together.
  add(by_rule("core:app",
              {"app_hide", "app_show", "bundle_type", "default_window_icon", "exit",
               "fetch_data_store_identifiers", "identifier", "name", "register_listener",
               "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility",
               "supports_multiple_windows", "version", kShellVersionCommand},
              {"allow-version", "allow-name", std::string("allow-") + dashed(kShellVersionCommand),
               "allow-identifier", "allow-bundle-type", "allow-register-listener",
               "allow-remove-listener", "allow-supports-multiple-windows"}));
  // All four commands are in the default, both for sending and for listening.
  add(by_rule("core:event", {"emit", "emit_to", "listen", "unlisten"},
              {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}));
  // The default covers every command, including `from_path`, which takes its image from a path and
  // not from bytes.
  add(by_rule("core:image", {"from_bytes", "from_path", "new", "rgba", "size"},
              {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}));
  // All 22 commands are in the default, though in another order than the command list. The order
  // has no effect on the permissions, as they are stored under their names; when adding a command,
  // decide separately whether it belongs in the second list.
  add(by_rule("core:menu",
              {"append",
               "create_default",
               "get",
               "insert",
               "is_checked",
               "is_enabled",
               "items",
               "new",
               "popup",
               "prepend",
               "remove",
               "remove_at",
               "set_accelerator",
               "set_as_app_menu",
               "set_as_help_menu_for_nsapp",
               "set_as_window_menu",
               "set_as_windows_menu_for_nsapp",
               "set_checked",
               "set_enabled",
               "set_icon",
               "set_text",
               "text"},
              {"allow-new",
               "allow-append",
               "allow-prepend",
               "allow-insert",
               "allow-remove",
               "allow-remove-at",
               "allow-items",
               "allow-get",
               "allow-popup",
               "allow-create-default",
               "allow-set-as-app-menu",
               "allow-set-as-window-menu",
               "allow-text",
               "allow-set-text",
               "allow-is-enabled",
               "allow-set-enabled",
               "allow-set-accelerator",
               "allow-set-as-windows-menu-for-nsapp",
               "allow-set-as-help-menu-for-nsapp",
               "allow-is-checked",
               "allow-set-checked",
               "allow-set-icon"}));
  // Every path command is in the default; note that `resolve` and `resolve_directory` are separate
  // commands with separate permissions.
  add(by_rule("core:path",
              {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
               "resolve_directory"},
              {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
               "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"}));
  // One command, allowed by default; it still gets a deny permission like the others.
  add(by_rule("core:resources", {"close"}, {"allow-close"}));
  // All twelve tray commands are in the default. The three icon commands have names that begin
  // alike but are separate permissions: denying `set_icon` alone leaves the two template forms as
  // they are.
  add(by_rule("core:tray",
              {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
               "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
               "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
              {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon",
               "allow-set-menu", "allow-set-tooltip", "allow-set-title", "allow-set-visible",
               "allow-set-temp-dir-path", "allow-set-icon-as-template",
               "allow-set-icon-with-as-template", "allow-set-show-menu-on-left-click"}));
  // Only four of the eighteen commands are in the default: the list of webviews, their position
  // and size, and the devtools toggle. Creating, closing, moving, resizing, zooming, printing and
  // clearing browsing data must be granted by name.
  add(by_rule("core:webview",
              {"clear_all_browsing_data", "create_webview", "create_webview_window",
               "get_all_webviews", "internal_toggle_devtools", "print", "reparent",
               "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
               "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
               "webview_hide", "webview_position", "webview_show", "webview_size"},
              {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
               "allow-internal-toggle-devtools"}));
  // The default holds the commands that read window and monitor state, plus
  // `internal_toggle_maximize`. Everything else that acts on a window is left out, including
  // `close`, `show`, `start_dragging` and the plain `toggle_maximize`, so a window that needs one
  // of these must be given its permission by name.
  add(by_rule("core:window",
              {"activity_name",
               "available_monitors",
               "center",
               "close",
               "create",
               "current_monitor",
               "cursor_position",
               "destroy",
               "get_all_windows",
               "hide",
               "inner_position",
               "inner_size",
               "internal_toggle_maximize",
               "is_always_on_top",
               "is_closable",
               "is_decorated",
               "is_enabled",
               "is_focused",
               "is_fullscreen",
               "is_maximizable",
               "is_maximized",
               "is_minimizable",
               "is_minimized",
               "is_resizable",
               "is_visible",
               "maximize",
               "minimize",
               "monitor_from_point",
               "outer_position",
               "outer_size",
               "primary_monitor",
               "request_user_attention",
               "scale_factor",
               "scene_identifier",
               "set_always_on_bottom",
               "set_always_on_top",
               "set_background_color",
               "set_badge_count",
               "set_badge_label",
               "set_closable",
               "set_content_protected",
               "set_cursor_grab",
               "set_cursor_icon",
               "set_cursor_position",
               "set_cursor_visible",
               "set_decorations",
               "set_effects",
               "set_enabled",
               "set_focus",
               "set_focusable",
               "set_fullscreen",
               "set_fullscreen_on_monitor",
               "set_icon",
               "set_ignore_cursor_events",
               "set_max_size",
               "set_maximizable",
               "set_min_size",
               "set_minimizable",
               "set_overlay_icon",
               "set_position",
               "set_progress_bar",
               "set_resizable",
               "set_shadow",
               "set_simple_fullscreen",
               "set_size",
               "set_size_constraints",
               "set_skip_taskbar",
               "set_theme",
               "set_title",
               "set_title_bar_style",
               "set_visible_on_all_workspaces",
               "show",
               "start_dragging",
               "start_resize_dragging",
               "theme",
               "title",
               "toggle_maximize",
               "unmaximize",
               "unminimize"},
              {"allow-get-all-windows",    "allow-scale-factor",
               "allow-inner-position",     "allow-outer-position",
               "allow-inner-size",         "allow-outer-size",
               "allow-is-fullscreen",      "allow-is-minimized",
               "allow-is-maximized",       "allow-is-focused",
               "allow-is-decorated",       "allow-is-resizable",
               "allow-is-maximizable",     "allow-is-minimizable",
               "allow-is-closable",        "allow-is-visible",
               "allow-is-enabled",         "allow-title",
               "allow-current-monitor",    "allow-primary-monitor",
               "allow-monitor-from-point", "allow-available-monitors",
               "allow-cursor-position",    "allow-theme",
               "allow-is-always-on-top",   "allow-activity-name",
               "allow-scene-identifier",   "allow-internal-toggle-maximize"}));

  // Written by hand because by_rule would give "allow-ask" a command called `ask`, which does not
  // exist.
  PermissionManifest dialog;
  dialog.name = "dialog";
  dialog.default_set = {"allow-message", "allow-save", "allow-open"};
  // Three permission pairs over one command: "allow-ask" and "allow-confirm" open the same
  // `message` as "allow-message", so the default set needs only the last. Likewise "deny-ask"
  // names `message` and so covers all three boxes, not just the question.
  for (const char* box : {"ask", "confirm", "message"}) {
    dialog.permissions[std::string("allow-") + box] = {
        std::string("allow-") + box, {"message"}, {}};
    dialog.permissions[std::string("deny-") + box] = {std::string("deny-") + box, {}, {"message"}};
  }
  // These two follow the usual rule; neither name has an underscore, so no dashing is needed.
  for (const char* c : {"open", "save"}) {
    dialog.permissions[std::string("allow-") + c] = {std::string("allow-") + c, {c}, {}};
    dialog.permissions[std::string("deny-") + c] = {std::string("deny-") + c, {}, {c}};
  }
  add(std::move(dialog));

  // The default covers the whole path of an update, both as the separate steps `check`, `download`
  // and `install` and as the joined `download_and_install`.
  add(by_rule("updater", {"check", "download", "download_and_install", "install"},
              {"allow-check", "allow-download", "allow-install", "allow-download-and-install"}));
  return all;
}

}  // namespace talmora::desktop::config
