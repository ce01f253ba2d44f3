/*
 * Builds the fixed AppContext the program starts from. generate_context fills an AppConfiguration
 * with constants, the content policy and the updater settings, parses its version for the package
 * data, and joins both with the web assets and the command access table. configuration_json writes
 * such a configuration as nested JSON, under keys that partly differ from the field names. The API
 * base and the update key come from the build, which stops if either is undefined.
 */
#include "talmora/desktop/config/app_context.hpp"

#include <charconv>

#include "talmora/desktop/config/content_policy.hpp"

#ifndef TALMORA_SERVICE_API_BASE
#error "TALMORA_SERVICE_API_BASE must be set by the build"
#endif
#ifndef TALMORA_UPDATE_PUBLIC_KEY
#error "TALMORA_UPDATE_PUBLIC_KEY must be set by the build"
#endif

namespace talmora::desktop::config {

namespace {

// Reads one number of a version: "0" and "10" pass, "01" and an empty text do not.
std::optional<uint64_t> number(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is not a digit without calling it an error, so
  // "12a" would pass as 12 if the end were not checked. A value beyond 64 bits comes back in ec.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

WindowSettings main_window() {
  WindowSettings w;
  w.label = "main";
  w.page = "index.html";
  w.create_at_start = true;
  w.title = "Norquill";
  w.width = 1100;
  w.height = 720;
  w.min_width = 900;
  w.min_height = 600;
  // Created at start but neither shown nor focused, so the window stays hidden until something
  // shows it.
  w.visible = false;
  w.focused = false;
  w.drag_drop = true;
  return w;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  // The build part goes first because it may itself hold a dash: in "1.2.3+a-b" a search for the
  // dash first would take "b" as the pre-release and leave "1.2.3+a" as the numbers.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    if (v.build.empty()) return std::nullopt;
    text = text.substr(0, plus);
  }
  // Cuts at the first dash, so "1.0.0-rc-1" has the pre-release "rc-1". Beyond not being empty,
  // neither suffix is checked.
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre_release = std::string(text.substr(dash + 1));
    if (v.pre_release.empty()) return std::nullopt;
    text = text.substr(0, dash);
  }
  uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    const auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto n = number(text.substr(0, dot));
    if (!n) return std::nullopt;
    *parts[i] = *n;
    text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  }
  return v;
}

// Null when no window has the label. The pointer leads into the windows vector, so adding or
// removing windows can leave it dangling.
const WindowSettings* AppConfiguration::window(std::string_view label) const {
  for (const auto& w : windows) {
    if (w.label == label) return &w;
  }
  return nullptr;
}

// If a name was added twice the first entry wins. As with window, the pointer holds only while the
// plugins list is unchanged.
const base::JsonValue* AppConfiguration::plugin(std::string_view name) const {
  for (const auto& [key, value] : plugins) {
    if (key == name) return &value;
  }
  return nullptr;
}

// The double-brace placeholders in the endpoint are plain text here and are not filled in by this
// function. The path is glued to the API base, which must therefore end in a slash.
base::JsonValue updater_settings() {
  // Built whole: growing the object one member at a time made GCC 12 report the
  // vector's growth as out of bounds in optimised builds (GCC bug 107852).
  return base::JsonObject{
      {"endpoints", base::JsonArray{std::string(TALMORA_SERVICE_API_BASE) +
                                    "updates/{{target}}/{{arch}}/{{current_version}}"}},
      {"pubkey", std::string(TALMORA_UPDATE_PUBLIC_KEY)},
      {"windows", base::JsonObject{{"installMode", "passive"}}}};
}

// Some keys do not follow the field names: page becomes "url", create_at_start becomes "create"
// and focused becomes "focus". A new field of WindowSettings appears in the output only once it is
// added here by hand.
base::JsonValue configuration_json(const AppConfiguration& config) {
  base::JsonArray windows;
  for (const auto& w : config.windows) {
    base::JsonObject o;
    o.emplace_back("label", w.label);
    o.emplace_back("url", w.page);
    o.emplace_back("create", w.create_at_start);
    o.emplace_back("title", w.title);
    // The casts write the sizes as JSON integers, 1100 and not 1100.0, whatever arithmetic type
    // the fields have.
    o.emplace_back("width", static_cast<int64_t>(w.width));
    o.emplace_back("height", static_cast<int64_t>(w.height));
    o.emplace_back("minWidth", static_cast<int64_t>(w.min_width));
    o.emplace_back("minHeight", static_cast<int64_t>(w.min_height));
    o.emplace_back("visible", w.visible);
    o.emplace_back("focus", w.focused);
    o.emplace_back("focusable", w.focusable);
    o.emplace_back("resizable", w.resizable);
    o.emplace_back("maximizable", w.maximizable);
    o.emplace_back("minimizable", w.minimizable);
    o.emplace_back("closable", w.closable);
    o.emplace_back("decorations", w.decorations);
    o.emplace_back("shadow", w.shadow);
    o.emplace_back("transparent", w.transparent);
    o.emplace_back("fullscreen", w.fullscreen);
    o.emplace_back("maximized", w.maximized);
    o.emplace_back("alwaysOnTop", w.always_on_top);
    o.emplace_back("alwaysOnBottom", w.always_on_bottom);
    o.emplace_back("visibleOnAllWorkspaces", w.visible_on_all_workspaces);
    o.emplace_back("skipTaskbar", w.skip_taskbar);
    o.emplace_back("contentProtected", w.content_protected);
    o.emplace_back("dragDropEnabled", w.drag_drop);
    o.emplace_back("zoomHotkeysEnabled", w.zoom_hotkeys);
    o.emplace_back("browserExtensionsEnabled", w.browser_extensions);
    o.emplace_back("incognito", w.incognito);
    windows.emplace_back(std::move(o));
  }
  base::JsonArray icons(config.bundle_icons.begin(), config.bundle_icons.end());
  base::JsonObject plugins;
  for (const auto& [name, value] : config.plugins) plugins.emplace_back(name, value);

  base::JsonObject security;
  security.emplace_back("csp", config.content_security_policy);
  // This value and the next two are fixed and ignore the configuration. "capabilities" stays
  // empty; the access rules are held in the CommandAccessTable of the context instead.
  security.emplace_back("devCsp", nullptr);
  security.emplace_back("freezePrototype", false);
  security.emplace_back("capabilities", base::JsonArray{});
  // The nested objects are finished from the inside out, since each is moved into its parent. A
  // member added to one after its move would not reach the result.
  base::JsonObject app;
  app.emplace_back("windows", std::move(windows));
  app.emplace_back("security", std::move(security));
  base::JsonObject build;
  build.emplace_back("devUrl", config.dev_url);
  build.emplace_back("frontendDist", config.frontend_dist);
  base::JsonObject webview;
  webview.emplace_back("type", config.webview_install_mode);
  webview.emplace_back("silent", true);
  base::JsonObject bundle_windows;
  bundle_windows.emplace_back("webviewInstallMode", std::move(webview));
  base::JsonObject bundle;
  bundle.emplace_back("icon", std::move(icons));
  bundle.emplace_back("windows", std::move(bundle_windows));

  base::JsonObject root;
  root.emplace_back("productName", config.product_name);
  root.emplace_back("mainBinaryName", config.main_binary_name);
  root.emplace_back("version", config.version);
  root.emplace_back("identifier", config.identifier);
  root.emplace_back("app", std::move(app));
  root.emplace_back("build", std::move(build));
  root.emplace_back("bundle", std::move(bundle));
  root.emplace_back("plugins", std::move(plugins));
  return root;
}

AppContext generate_context(WebAssetTable assets) {
  AppConfiguration config;
  config.product_name = "Norquill";
  config.main_binary_name = "Norquill";
  // Must have the form parse_semantic_version accepts, or the program ends while building its
  // context.
  config.version = "0.1.2";
  config.identifier = "com.norquill.app";
  config.windows = {main_window()};
  config.content_security_policy = std::string(kContentSecurityPolicy);
  config.dev_url = "http://localhost:1420/";
  config.frontend_dist = "../dist";
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};
  config.webview_install_mode = "downloadBootstrapper";
  // Stored under the name by which AppConfiguration::plugin finds it.
  config.plugins.emplace_back("updater", updater_settings());

  // Parsed while config still owns its strings; the return below moves it away.
  auto version = parse_semantic_version(config.version);
  // Constants: a version that does not parse is a broken build.
  if (!version) std::terminate();

  PackageInformation package;
  package.name = "Norquill";
  package.version = *version;
  package.authors = "";
  package.description =
      "Desktop app: professional dictation, transcribed by OpenAI through the Norquill server";
  package.crate_name = "talmora-desktop";

  // build_command_access also ends the program if the built-in capability does not resolve, so a
  // returned context always has its access table.
  return AppContext{std::move(config), std::move(assets), std::nullopt, std::move(package),
                    build_command_access()};
}

}  // namespace talmora::desktop::config
