/*
 * Simulates a desktop shell in memory: windows, tray, sent events and file dialogs are records in
 * one shared Data, and nothing is drawn. create_window stores a window's state and its handle
 * under the same label, and calls on the handle find that state again through a weak reference.
 * Setters such as set_monitors and queue_file_dialog_answer prepare what later calls will see, so
 * they must come first; window_state, sent_events and shown_file_dialogs return copies of what was
 * recorded. Application callbacks are called only after the shell's mutex is released, so they may
 * use the shell again, even from another thread.
 */
#include "talmora/platform/sim/sim_shell.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>

namespace talmora::platform::sim {

struct SimShell::Data {
  // Recursive, so a thread that already holds it can lock it again without blocking. That does not
  // help a callback that waits for another thread, which is why callbacks run unlocked.
  mutable std::recursive_mutex mutex;
  ShellOptions options;
  std::vector<MonitorInfo> monitors;
  std::optional<PhysicalPoint> cursor;
  std::optional<ScreenRect> focused_caret;
  std::map<std::string, SimWindowState> windows;
  // Owning references: a window stays reachable through window() even when the caller drops the
  // pointer that create_window returned. Entries come and go together with those in windows, under
  // one lock.
  std::map<std::string, std::shared_ptr<WebWindow>> handles;
  std::vector<SentEvent> events;
  // One-shot: the next create_window returns this text as its error and empties the field.
  std::optional<std::string> fail_window;
  std::optional<int> exit_code;
  // Not owned. The icon belongs to the caller of create_tray, and its destructor clears this
  // pointer.
  SimTray* tray = nullptr;
  std::vector<std::vector<std::string>> dialog_answers;
  std::vector<SimShell::ShownFileDialog> dialogs;
  bool tray_host = true;
};

namespace {

constexpr const char* kGone = "La ventana ya no existe.";

class SimWebWindow final : public WebWindow {
 public:
  // The shell keeps its windows' handles: a window refers back to it weakly.
  SimWebWindow(std::weak_ptr<SimShell::Data> data, std::string label)
      : data_(std::move(data)), label_(std::move(label)) {}

  // Needs no lock: the label is set in the constructor and not changed afterwards.
  const std::string& label() const override { return label_; }

  // Runs f on this window's state with the shell locked. The return type is that of f, so the same
  // kGone error serves both Status and Result<T> methods. The state is looked up by label on each
  // call, so a handle kept after its window closed gets kGone instead of a dangling reference.
  template <class F>
  auto with(F&& f) -> decltype(f(std::declval<SimWindowState&>())) {
    // Declared before the lock, so it is destroyed after it: the mutex is released while this
    // reference still keeps Data alive.
    auto data = data_.lock();
    if (!data) return base::error(kGone);
    std::lock_guard lock(data->mutex);
    auto it = data->windows.find(label_);
    if (it == data->windows.end()) return base::error(kGone);
    // Set only once the mutex is held, for take_focus and monitor_of, which f may call.
    shell_ = data.get();
    return f(it->second);
  }

  base::Status set_title(const std::string& title) override {
    return with([&](SimWindowState& w) -> base::Status {
      w.title = title;
      return {};
    });
  }
  // A window that is not focusable still becomes visible, but the show counts as not activated and
  // the focus stays where it was.
  base::Status show() override {
    return with([&](SimWindowState& w) -> base::Status {
      w.visible = true;
      w.last_show_activated = w.options.focusable;
      if (w.options.focusable) take_focus(w);
      return {};
    });
  }
  base::Status hide() override {
    return with([&](SimWindowState& w) -> base::Status {
      w.visible = false;
      w.focused = false;
      return {};
    });
  }
  // Works both ways: true shows the window and leaves the focus alone, false hides it and drops
  // its focus, as hide() does. last_show_activated keeps its value on a hide, since it describes
  // the last show.
  base::Status show_without_activation(bool show) override {
    return with([&](SimWindowState& w) -> base::Status {
      w.visible = show;
      if (show) w.last_show_activated = false;
      if (!show) w.focused = false;
      return {};
    });
  }
  base::Status set_focus() override {
    return with([&](SimWindowState& w) -> base::Status {
      if (!w.options.focusable) return base::error("Esta ventana no puede recibir el foco.");
      take_focus(w);
      return {};
    });
  }
  base::Status unminimize() override {
    return with([&](SimWindowState& w) -> base::Status {
      w.minimized = false;
      return {};
    });
  }
  base::Result<bool> is_visible() override {
    return with([&](SimWindowState& w) -> base::Result<bool> { return w.visible; });
  }
  base::Status set_position(PhysicalPoint p) override {
    return with([&](SimWindowState& w) -> base::Status {
      w.position = p;
      return {};
    });
  }
  base::Status set_inner_size(PhysicalSize s) override {
    return with([&](SimWindowState& w) -> base::Status {
      w.inner = s;
      return {};
    });
  }
  base::Result<PhysicalPoint> outer_position() override {
    return with([&](SimWindowState& w) -> base::Result<PhysicalPoint> { return w.position; });
  }
  base::Result<PhysicalSize> inner_size() override {
    return with([&](SimWindowState& w) -> base::Result<PhysicalSize> { return w.inner; });
  }
  base::Result<PhysicalSize> outer_size() override {
    return with([&](SimWindowState& w) -> base::Result<PhysicalSize> {
      return PhysicalSize{w.inner.width + w.frame.width, w.inner.height + w.frame.height};
    });
  }
  base::Status center() override {
    return with([&](SimWindowState& w) -> base::Status {
      auto m = monitor_of(w);
      if (!m) return base::error("No hay monitor.");
      const double ow = w.inner.width + w.frame.width;
      const double oh = w.inner.height + w.frame.height;
      // Centres the outer size, frame included. With a work area of 1920x1040 at (0, 0), an inner
      // size of 800x600 and a frame of 0x30, x is (1920 - 800) / 2 = 560 and y is (1040 - 630) / 2
      // = 205. The arithmetic is in double, so a window larger than the work area gives a negative
      // offset instead of wrapping; floor then takes -10.5 to -11.
      w.position = {
          static_cast<int32_t>(std::floor(m->work_area.x + (m->work_area.width - ow) / 2)),
          static_cast<int32_t>(std::floor(m->work_area.y + (m->work_area.height - oh) / 2))};
      return {};
    });
  }
  base::Result<std::optional<MonitorInfo>> current_monitor() override {
    return with([&](SimWindowState& w) -> base::Result<std::optional<MonitorInfo>> {
      return monitor_of(w);
    });
  }
  base::Status set_ignore_cursor_events(bool ignore) override {
    return with([&](SimWindowState& w) -> base::Status {
      w.ignores_cursor = ignore;
      return {};
    });
  }

 private:
  // Inside with() only, where shell_ is the locked shell.
  void take_focus(SimWindowState& w) {
    // Clears every window first, w among them, and only then marks w, so at most one window holds
    // the focus.
    for (auto& [label, other] : shell_->windows) other.focused = false;
    w.focused = true;
  }
  // Looks up the point at half the inner size from the window's position, leaving the frame out:
  // position (100, 50) with an inner size of 800x600 asks for (500, 350).
  std::optional<MonitorInfo> monitor_of(const SimWindowState& w) {
    return monitor_at(shell_->monitors, w.position.x + w.inner.width / 2.0,
                      w.position.y + w.inner.height / 2.0);
  }

  std::weak_ptr<SimShell::Data> data_;
  SimShell::Data* shell_ = nullptr;
  std::string label_;
};

class SimTrayIcon final : public TrayIcon, public SimTray {
 public:
  SimTrayIcon(std::shared_ptr<SimShell::Data> data, TrayOptions options)
      : data_(std::move(data)), options_(std::move(options)) {}
  ~SimTrayIcon() override {
    std::lock_guard lock(data_->mutex);
    // A newer icon may have taken the place already; only the registered one may clear it.
    if (data_->tray == this) data_->tray = nullptr;
  }

  base::Status set_icon(const RgbaImage& icon) override {
    std::lock_guard lock(data_->mutex);
    options_.icon = icon;
    return {};
  }
  base::Status set_tooltip(const std::string& text) override {
    std::lock_guard lock(data_->mutex);
    options_.tooltip = text;
    return {};
  }
  base::Result<bool> is_checked(const std::string& id) override {
    std::lock_guard lock(data_->mutex);
    for (const auto& item : options_.menu) {
      // Both id and kind must match, so the id of an ordinary menu item gives the error below, not
      // false.
      if (item.id == id && item.kind == TrayMenuItem::Kind::kCheck) return item.checked;
    }
    return base::error("No existe el elemento " + id);
  }
  base::Result<bool> host_present() override {
    std::lock_guard lock(data_->mutex);
    return data_->tray_host;
  }

  RgbaImage icon() const override {
    std::lock_guard lock(data_->mutex);
    return options_.icon;
  }
  std::string tooltip() const override {
    std::lock_guard lock(data_->mutex);
    return options_.tooltip;
  }
  std::vector<TrayMenuItem> menu() const override {
    std::lock_guard lock(data_->mutex);
    return options_.menu;
  }
  // Acts as a user's pick from the menu. An empty or unknown id, a disabled item and a separator
  // give false; otherwise the result is true, even with no handler set.
  bool choose(const std::string& id) override {
    std::function<void(const std::string&)> handler;
    {
      std::lock_guard lock(data_->mutex);
      auto it = std::find_if(options_.menu.begin(), options_.menu.end(),
                             [&](const TrayMenuItem& i) { return !id.empty() && i.id == id; });
      if (it == options_.menu.end() || !it->enabled || it->kind == TrayMenuItem::Kind::kSeparator) {
        return false;
      }
      // Flipped before the handler runs, so a handler that asks is_checked sees the new state.
      if (it->kind == TrayMenuItem::Kind::kCheck) it->checked = !it->checked;
      handler = options_.on_menu;
    }
    if (handler) handler(id);
    return true;
  }
  void left_click() override {
    std::function<void()> handler;
    {
      std::lock_guard lock(data_->mutex);
      handler = options_.on_left_click;
    }
    if (handler) handler();
  }

 private:
  // A strong reference, unlike a window's: the destructor locks this mutex, so Data must outlive
  // the icon even when the shell goes first.
  std::shared_ptr<SimShell::Data> data_;
  TrayOptions options_;
};

}  // namespace

SimShell::SimShell(ShellOptions options, std::vector<MonitorInfo> monitors)
    : data_(std::make_shared<Data>()) {
  data_->options = std::move(options);
  data_->monitors = std::move(monitors);
}

base::Result<std::shared_ptr<WebWindow>> SimShell::create_window(const WindowOptions& options) {
  std::lock_guard lock(data_->mutex);
  // Checked before the label, so a prepared failure is used up even by a call whose label is
  // invalid.
  if (data_->fail_window) {
    std::string text = *data_->fail_window;
    data_->fail_window.reset();
    return base::error(text);
  }
  if (options.label.empty() || data_->windows.count(options.label)) {
    return base::error("Nombre de ventana no válido: " + options.label);
  }
  SimWindowState state;
  state.options = options;
  state.title = options.title;
  state.visible = options.visible;
  // Without a primary monitor, the scale is that of a default MonitorInfo.
  const double scale = primary_monitor(data_->monitors).value_or(MonitorInfo{}).scale;
  if (options.inner_size) {
    state.inner = {static_cast<uint32_t>(std::lround(options.inner_size->width * scale)),
                   static_cast<uint32_t>(std::lround(options.inner_size->height * scale))};
  }
  // Only the height grows, by 30 logical pixels times the scale: at 1.25 that is 37.5, which
  // lround makes 38.
  if (options.decorations) state.frame = {0, static_cast<uint32_t>(std::lround(30 * scale))};
  data_->windows[options.label] = state;
  auto handle = std::make_shared<SimWebWindow>(data_, options.label);
  data_->handles[options.label] = handle;
  return std::shared_ptr<WebWindow>(handle);
}

std::shared_ptr<WebWindow> SimShell::window(std::string_view label) {
  std::lock_guard lock(data_->mutex);
  auto it = data_->handles.find(std::string(label));
  return it == data_->handles.end() ? nullptr : it->second;
}

void SimShell::emit_all(std::string_view event, const base::JsonValue& payload) {
  std::lock_guard lock(data_->mutex);
  // No label means the event went to all windows. The payload is written out as text at once, so
  // later changes to the caller's value do not reach the record.
  data_->events.push_back({std::nullopt, std::string(event), base::write_json_compact(payload)});
}

void SimShell::emit_to(std::string_view label, std::string_view event,
                       const base::JsonValue& payload) {
  std::lock_guard lock(data_->mutex);
  data_->events.push_back(
      {std::string(label), std::string(event), base::write_json_compact(payload)});
}

std::vector<MonitorInfo> SimShell::monitors() {
  std::lock_guard lock(data_->mutex);
  return data_->monitors;
}

std::optional<PhysicalPoint> SimShell::cursor_position() {
  std::lock_guard lock(data_->mutex);
  return data_->cursor;
}

std::optional<ScreenRect> SimShell::focused_caret() {
  std::lock_guard lock(data_->mutex);
  return data_->focused_caret;
}

base::Result<std::unique_ptr<TrayIcon>> SimShell::create_tray(TrayOptions options) {
  if (!options.icon.valid()) return base::error("Imagen del icono no válida.");
  auto tray = std::make_unique<SimTrayIcon>(data_, std::move(options));
  std::lock_guard lock(data_->mutex);
  // The last icon created is the one tray() returns; an earlier one keeps working for its owner.
  data_->tray = tray.get();
  return std::unique_ptr<TrayIcon>(std::move(tray));
}

// Runs fn in the calling thread before returning, so nothing is queued and a caller sees its
// effects at once.
void SimShell::post(std::function<void()> fn) {
  fn();
}

void SimShell::quit(int exit_code) {
  std::lock_guard lock(data_->mutex);
  // The first code wins: quit(3) followed by quit(0) leaves 3.
  if (!data_->exit_code) data_->exit_code = exit_code;
}

// Returns at once with the recorded code, or 0 when quit has not been called.
int SimShell::wait_for_exit() {
  std::lock_guard lock(data_->mutex);
  return data_->exit_code.value_or(0);
}

base::Result<base::JsonValue> SimShell::page_invoke(const std::string& label,
                                                    const std::string& command,
                                                    base::JsonValue args) {
  struct Answer {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<base::Result<base::JsonValue>> value;
  };
  // Shared with the reply's callback, because a handler may keep copies of the reply after this
  // call has returned.
  auto answer = std::make_shared<Answer>();
  InvokeHandler handler;
  {
    std::lock_guard lock(data_->mutex);
    if (!data_->windows.count(label)) return base::error(kGone);
    handler = data_->options.on_invoke;
  }
  if (!handler) return base::error("Comando desconocido: " + command);
  {
    // The inner block destroys this function's own reply before the wait. If it lived on, a
    // handler that dropped its copies unanswered would leave one alive here, and the wait would
    // not end.
    InvokeReply reply([answer](base::Result<base::JsonValue> r) {
      std::lock_guard lock(answer->mutex);
      answer->value = std::move(r);
      answer->cv.notify_all();
    });
    handler(InvokeRequest{label, "app://" + label, command, std::move(args)}, reply);
  }
  // A handler that answers later, from another thread, is waited for; one that drops
  // every copy of the reply unanswered gives the unanswered text.
  std::unique_lock lock(answer->mutex);
  answer->cv.wait(lock, [&] { return answer->value.has_value(); });
  return std::move(*answer->value);
}

// The result says whether the window takes drops, not whether a handler ran: true comes back with
// no handler set, false for an unknown label.
bool SimShell::drag_files(const std::string& label, FileDropKind kind, std::string_view uri_list) {
  FileDropHandler handler;
  {
    std::lock_guard lock(data_->mutex);
    auto it = data_->windows.find(label);
    if (it == data_->windows.end() || !it->second.options.accepts_file_drops) return false;
    handler = data_->options.on_file_drop;
  }
  if (handler) handler(label, kind, local_paths_from_uri_list(uri_list));
  return true;
}

// True means the handler refused the close and the window stays. False covers both a window now
// closed and a label that was not there.
bool SimShell::request_close(const std::string& label) {
  std::function<bool(const std::string&)> handler;
  {
    std::lock_guard lock(data_->mutex);
    if (!data_->windows.count(label)) return false;
    handler = data_->options.on_close_requested;
  }
  if (handler && handler(label)) return true;
  std::lock_guard lock(data_->mutex);
  // Locked anew after the handler, which may have removed the window itself; erasing a missing key
  // does nothing.
  data_->windows.erase(label);
  data_->handles.erase(label);
  return false;
}

// Records the dialog, then calls done before returning, with the oldest queued answer or an empty
// list when none is queued. done runs unlocked, so it may open another dialog.
void SimShell::show_file_dialog(std::string_view parent, FileDialogOptions options,
                                FileDialogDone done) {
  std::vector<std::string> answer;
  {
    std::lock_guard lock(data_->mutex);
    data_->dialogs.push_back({std::string(parent), std::move(options)});
    if (!data_->dialog_answers.empty()) {
      answer = std::move(data_->dialog_answers.front());
      data_->dialog_answers.erase(data_->dialog_answers.begin());
    }
  }
  done(std::move(answer));
}

void SimShell::queue_file_dialog_answer(std::vector<std::string> paths) {
  std::lock_guard lock(data_->mutex);
  data_->dialog_answers.push_back(std::move(paths));
}

std::vector<SimShell::ShownFileDialog> SimShell::shown_file_dialogs() const {
  std::lock_guard lock(data_->mutex);
  return data_->dialogs;
}

// Existing windows keep their position and size. Later lookups, centring and the scale of new
// windows use the new list.
void SimShell::set_monitors(std::vector<MonitorInfo> monitors) {
  std::lock_guard lock(data_->mutex);
  data_->monitors = std::move(monitors);
}

void SimShell::set_cursor(std::optional<PhysicalPoint> cursor) {
  std::lock_guard lock(data_->mutex);
  data_->cursor = cursor;
}

void SimShell::set_focused_caret(std::optional<ScreenRect> caret) {
  std::lock_guard lock(data_->mutex);
  data_->focused_caret = caret;
}

void SimShell::fail_next_window(std::string text) {
  std::lock_guard lock(data_->mutex);
  data_->fail_window = std::move(text);
}

std::optional<SimWindowState> SimShell::window_state(const std::string& label) const {
  std::lock_guard lock(data_->mutex);
  auto it = data_->windows.find(label);
  if (it == data_->windows.end()) return std::nullopt;
  return it->second;
}

std::vector<SentEvent> SimShell::sent_events() const {
  std::lock_guard lock(data_->mutex);
  return data_->events;
}

std::optional<int> SimShell::exit_code() const {
  std::lock_guard lock(data_->mutex);
  return data_->exit_code;
}

void SimShell::set_tray_host(bool present) {
  std::lock_guard lock(data_->mutex);
  data_->tray_host = present;
}

// The lock covers only reading the pointer; it stays valid as long as the icon's owner keeps the
// icon.
SimTray* SimShell::tray() const {
  std::lock_guard lock(data_->mutex);
  return data_->tray;
}

}  // namespace talmora::platform::sim
