#pragma once
// The web-view application shell: the window thread with its event loop, the windows
// that host the front end, events to their pages, monitors, and the tray.
//
// Threads: the shell owns one window thread. Everything that touches the windowing
// toolkit runs there; the members below may be called from any thread, do their work
// on the window thread and wait for it (called on that thread they run at once).
// Handlers given to the shell run on the window thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/base/result.hpp"
#include "talmora/platform/bridge.hpp"
#include "talmora/platform/geometry.hpp"
#include "talmora/platform/tray.hpp"
#include "talmora/platform/web_window.hpp"

namespace talmora::platform {

// The embedded front end: a request path ("/index.html") to the file's bytes, or none.
// Called on the window thread for every request a page makes to its own origin.
using AssetLookup = std::function<std::optional<std::string>(std::string_view path)>;

// A native file chooser: for a file to open (one or several, or a folder) or for the
// path to save a file at.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "mp3", "txt"
};

struct FileDialogOptions {
  bool save = false;
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_path;  // a file name, or a path whose folder opens first
  bool multiple = false;     // open only
  bool directory = false;    // open only: choose a folder
};

// Called once, on the window thread: the chosen paths, empty when the user cancelled.
using FileDialogDone = std::function<void(base::Result<std::vector<std::string>>)>;

// Files dragged over a window that takes file drops: the drag comes in, moves over the
// window, is dropped or leaves. The paths are known on "drop"; the other kinds may
// carry none.
enum class FileDropKind { enter, over, drop, leave };
std::string_view file_drop_kind_name(FileDropKind kind);

// The local paths named by a text/uri-list: "file:" addresses without a host (or with
// "localhost"), percent-decoded. Other addresses, comments and malformed lines are skipped.
std::vector<std::string> local_paths_from_uri_list(std::string_view uri_list);

// Called on the window thread for each step of a file drag over a window whose
// options ask for file drops; the page's own drop handling never sees such a drag.
using FileDropHandler = std::function<void(const std::string& label, FileDropKind kind,
                                           const std::vector<std::string>& paths)>;

struct ShellOptions {
  AssetLookup assets;
  // Sent as the Content-Security-Policy header with every page and asset.
  std::string content_security_policy;
  InvokeHandler on_invoke;
  // The user asked to close a window; return true to keep it open.
  std::function<bool(const std::string& label)> on_close_requested;
  FileDropHandler on_file_drop;
};

class Shell {
 public:
  virtual ~Shell() = default;

  virtual base::Result<std::shared_ptr<WebWindow>> create_window(const WindowOptions& options) = 0;
  virtual std::shared_ptr<WebWindow> window(std::string_view label) = 0;

  // Delivers an event to the listeners of every window's page, or of one window's.
  // A window without a loaded page, or without listeners, drops it.
  virtual void emit_all(std::string_view event, const base::JsonValue& payload) = 0;
  virtual void emit_to(std::string_view label, std::string_view event,
                       const base::JsonValue& payload) = 0;

  virtual std::vector<MonitorInfo> monitors() = 0;
  virtual std::optional<PhysicalPoint> cursor_position() = 0;
  // The caret of the focused text box in the page of the window in front, when that
  // window is one of the shell's own, in physical screen pixels (1 pixel wide); none
  // otherwise. The pages report it themselves: the accessibility layer never asks our
  // own windows. A backend whose pages cannot report it answers none.
  virtual std::optional<ScreenRect> focused_caret();

  virtual base::Result<std::unique_ptr<TrayIcon>> create_tray(TrayOptions options) = 0;

  // Shows a file chooser over the window `parent` and returns at once; `done` gets the
  // answer. A backend without file choosers answers with an error.
  virtual void show_file_dialog(std::string_view parent, FileDialogOptions options,
                                FileDialogDone done);

  // Runs fn on the window thread and returns at once.
  virtual void post(std::function<void()> fn) = 0;
  // Ends the event loop; wait_for_exit then answers the code.
  virtual void quit(int exit_code) = 0;
  virtual int wait_for_exit() = 0;
};

// The monitor that contains the physical point; else the primary one; none when no
// monitor is known.
std::optional<MonitorInfo> monitor_at(const std::vector<MonitorInfo>& monitors, double x, double y);
std::optional<MonitorInfo> primary_monitor(const std::vector<MonitorInfo>& monitors);

// Content type sent for an asset path, from its extension.
std::string content_type_for_path(std::string_view path);

}  // namespace talmora::platform
