#pragma once
// The `sim` shell: windows with their state (shown, position, size, title, focus),
// configurable monitors and cursor, a log of the events sent to pages, a tray icon
// that tests can click, and page-side invokes that go through the real handler.
// post() runs the function at once on the caller's thread (the test thread plays the
// window thread). Thread-safe.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "talmora/platform/shell.hpp"

namespace talmora::platform::sim {

struct SimWindowState {
  WindowOptions options;
  std::string title;
  bool visible = false;
  bool focused = false;
  bool minimized = false;
  bool ignores_cursor = false;
  bool last_show_activated = false;  // the last show took the focus
  PhysicalPoint position;
  PhysicalSize inner;
  PhysicalSize frame;  // what the decorations add to the inner size
};

struct SentEvent {
  std::optional<std::string> window;  // none: to all windows
  std::string event;
  std::string payload_json;  // compact

  bool operator==(const SentEvent&) const = default;
};

class SimTray;

class SimShell final : public Shell {
 public:
  explicit SimShell(ShellOptions options, std::vector<MonitorInfo> monitors = {});

  base::Result<std::shared_ptr<WebWindow>> create_window(const WindowOptions& options) override;
  std::shared_ptr<WebWindow> window(std::string_view label) override;
  void emit_all(std::string_view event, const base::JsonValue& payload) override;
  void emit_to(std::string_view label, std::string_view event,
               const base::JsonValue& payload) override;
  std::vector<MonitorInfo> monitors() override;
  std::optional<PhysicalPoint> cursor_position() override;
  std::optional<ScreenRect> focused_caret() override;
  base::Result<std::unique_ptr<TrayIcon>> create_tray(TrayOptions options) override;
  // Answers at once with the queued answer (cancelled when none is queued).
  void show_file_dialog(std::string_view parent, FileDialogOptions options,
                        FileDialogDone done) override;
  void post(std::function<void()> fn) override;
  void quit(int exit_code) override;
  int wait_for_exit() override;

  // The page of `label` calls invoke; waits for the handler's answer, which may come
  // later from another thread (the unanswered text when every copy of the reply was
  // dropped without an answer).
  base::Result<base::JsonValue> page_invoke(const std::string& label, const std::string& command,
                                            base::JsonValue args = base::JsonObject{});
  // The user clicks a window's close button; true when the window stayed open.
  bool request_close(const std::string& label);
  // The user drags files (a text/uri-list) over a window; false when the window does
  // not exist or takes no file drops (the handler is then not called).
  bool drag_files(const std::string& label, FileDropKind kind, std::string_view uri_list);

  // The next file chooser answers with these paths (empty: the user cancels).
  void queue_file_dialog_answer(std::vector<std::string> paths);
  struct ShownFileDialog {
    std::string parent;
    FileDialogOptions options;
  };
  std::vector<ShownFileDialog> shown_file_dialogs() const;

  void set_monitors(std::vector<MonitorInfo> monitors);
  void set_cursor(std::optional<PhysicalPoint> cursor);
  // What a page of ours in front reports as its caret; none: no window of ours in
  // front, or no text box focused there.
  void set_focused_caret(std::optional<ScreenRect> caret);
  void fail_next_window(std::string text);
  std::optional<SimWindowState> window_state(const std::string& label) const;
  std::vector<SentEvent> sent_events() const;
  std::optional<int> exit_code() const;
  SimTray* tray() const;
  // Whether a notification-area host is there (true unless set).
  void set_tray_host(bool present);

  struct Data;

 private:
  std::shared_ptr<Data> data_;
};

// The tray icon of a SimShell. Clicking and choosing run the handlers at once.
class SimTray {
 public:
  virtual ~SimTray() = default;
  virtual RgbaImage icon() const = 0;
  virtual std::string tooltip() const = 0;
  virtual std::vector<TrayMenuItem> menu() const = 0;
  // Chooses a menu item (a check item toggles first); false for an unknown or
  // disabled item or a separator.
  virtual bool choose(const std::string& item_id) = 0;
  virtual void left_click() = 0;
};

}  // namespace talmora::platform::sim
