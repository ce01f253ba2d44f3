// The GTK shell: the GTK thread with its main loop, the web context that serves the
// embedded assets under the "app" scheme, and the bridge between pages and native code.

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "bridge_script.hpp"
#include "gtk_dispatcher.hpp"
#include "gtk_downloads.hpp"
#include "gtk_web_window.hpp"
#include "sni_tray.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::platform::linux_backend {

namespace {

constexpr const char* kScheme = "app";
constexpr const char* kHandlerName = "norquill";
constexpr const char* kDrawnHandlerName = "norquillDrawn";
constexpr const char* kCaretHandlerName = "norquillCaret";

// A graphics card shows itself as a DRM render node; without one, GL is Mesa's software
// renderer.
bool has_render_node() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

// WebKit reads its switches once, when its first web context is made; they are set here
// before main runs, while there is one thread, unless the user set them. The
// memory-pressure watch polls: the UI process reads /proc/meminfo every one to five
// seconds and each web process its whole smaps every 30 s, which wakes a program at rest
// for pages of a few megabytes. On software GL, Skia's GPU painting compiles and runs its
// shaders on the CPU, which makes the first frame of a page some 400 ms later than
// Skia's own CPU painting; the pages are still composited with GL and stay see-through.
// (Drawing without GL compositing would paint the first page sooner still, but a page
// drawn that way loses its transparent background, and the review overlay covers the
// whole monitor. GDK_GL=disable does the same: WebKit then turns compositing off.)
[[maybe_unused]] const bool kWebKitSwitches = [] {
  ::setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", 0);
  if (!has_render_node()) ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
  return true;
}();

bool valid_label(const std::string& label) {
  if (label.empty() || label.size() > 63) return false;
  for (char c : label) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Holds the reply of one invoke with the script context it answers into. Both are
// GObjects of the GTK thread: they are released there, or leaked when the loop has
// already ended (the process is then closing).
struct PendingReply {
  WebKitScriptMessageReply* reply = nullptr;
  JSCContext* context = nullptr;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    if (reply) webkit_script_message_reply_unref(reply);
    if (context) g_object_unref(context);
  }
  // Leaves both objects unreleased: used only when their thread has stopped.
  void abandon() {
    reply = nullptr;
    context = nullptr;
  }
};

void send_reply(PendingReply& pending, const base::Result<base::JsonValue>& answer) {
  if (!pending.reply) return;
  if (answer.ok()) {
    const std::string json = base::write_json_compact(answer.value());
    JSCValue* value = jsc_value_new_from_json(pending.context, json.c_str());
    webkit_script_message_reply_return_value(pending.reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(pending.reply, answer.error().message.c_str());
  }
}

class GtkShell final : public Shell {
 public:
  explicit GtkShell(ShellOptions options)
      : options_(std::move(options)), dispatcher_(std::make_shared<GtkDispatcher>()) {}

  ~GtkShell() override {
    quit(0);
    if (thread_.joinable()) thread_.join();
  }

  base::Status start() {
    std::promise<base::Status> started;
    auto ready = started.get_future();
    thread_ = std::jthread([this, &started] { run_loop(started); });
    return ready.get();
  }

  base::Result<std::shared_ptr<WebWindow>> create_window(const WindowOptions& options) override {
    if (!valid_label(options.label)) {
      return base::error("Nombre de ventana no válido: " + options.label);
    }
    return dispatcher_->call([this, options]() -> base::Result<std::shared_ptr<WebWindow>> {
      if (windows_.count(options.label)) {
        return base::error("Ya existe una ventana llamada " + options.label);
      }
      auto window = std::make_shared<GtkWebWindow>(dispatcher_, options);
      WebKitUserContentManager* content = make_content_manager(window.get());
      // All windows share one web process (that of a window made before).
      WebKitWebView* related = windows_.empty() ? nullptr : windows_.begin()->second->view();
      auto built = window->build(context_, content, related);
      g_object_unref(content);
      if (!built.ok()) return built.error();
      g_signal_connect(window->view(), "decide-policy", G_CALLBACK(on_decide_policy), window.get());
      g_signal_connect(window->view(), "load-changed", G_CALLBACK(on_load_changed), window.get());
      g_signal_connect(window->view(), "load-failed", G_CALLBACK(on_load_failed), window.get());
      g_signal_connect(window->view(), "web-process-terminated",
                       G_CALLBACK(on_web_process_terminated), window.get());
      g_signal_connect(gtk_widget_get_toplevel(GTK_WIDGET(window->view())), "delete-event",
                       G_CALLBACK(on_delete_event), this);
      if (options.accepts_file_drops) take_file_drops(window.get());
      windows_[options.label] = window;
      register_handle(window);
      load_in_turn(window.get());
      return std::shared_ptr<WebWindow>(window);
    });
  }

  std::shared_ptr<WebWindow> window(std::string_view label) override {
    std::lock_guard lock(windows_mutex_);
    auto it = window_handles_.find(std::string(label));
    return it == window_handles_.end() ? nullptr : it->second;
  }

  void emit_all(std::string_view event, const base::JsonValue& payload) override {
    emit(std::nullopt, event, payload);
  }

  void emit_to(std::string_view label, std::string_view event,
               const base::JsonValue& payload) override {
    emit(std::string(label), event, payload);
  }

  std::vector<MonitorInfo> monitors() override {
    auto result = dispatcher_->call(
        []() -> base::Result<std::vector<MonitorInfo>> { return gdk_monitors(); });
    return result.ok() ? result.value() : std::vector<MonitorInfo>{};
  }

  std::optional<ScreenRect> focused_caret() override {
    auto result = dispatcher_->call([this]() -> base::Result<std::optional<ScreenRect>> {
      for (auto& [label, window] : windows_) {
        if (auto caret = window->caret_when_active()) return caret;
      }
      return std::optional<ScreenRect>{};
    });
    return result.ok() ? result.value() : std::nullopt;
  }

  std::optional<PhysicalPoint> cursor_position() override {
    auto result = dispatcher_->call([]() -> base::Result<std::optional<PhysicalPoint>> {
      GdkDisplay* display = gdk_display_get_default();
      GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
      GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
      if (!pointer) return std::optional<PhysicalPoint>{};
      int x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      int scale = 1;
      if (GdkMonitor* m = gdk_display_get_monitor_at_point(display, x, y)) {
        scale = gdk_monitor_get_scale_factor(m);
      }
      return std::optional<PhysicalPoint>{PhysicalPoint{x * scale, y * scale}};
    });
    return result.ok() ? result.value() : std::nullopt;
  }

  base::Result<std::unique_ptr<TrayIcon>> create_tray(TrayOptions options) override {
    return create_sni_tray(dispatcher_, std::move(options));
  }

  void show_file_dialog(std::string_view parent, FileDialogOptions options,
                        FileDialogDone done) override {
    auto shared_done = std::make_shared<FileDialogDone>(std::move(done));
    const bool posted = dispatcher_->post(
        [this, parent = std::string(parent), options = std::move(options), shared_done]() {
          try {
            open_file_chooser(parent, options, shared_done);
          } catch (...) {
            (*shared_done)(base::error("No se pudo abrir el selector de archivos."));
          }
        });
    if (!posted) (*shared_done)(base::error("La ventana ya no existe."));
  }

  void post(std::function<void()> fn) override { dispatcher_->post(std::move(fn)); }

  void quit(int exit_code) override {
    dispatcher_->post([this, exit_code] {
      {
        std::lock_guard lock(exit_mutex_);
        if (!exit_code_) exit_code_ = exit_code;
      }
      gtk_main_quit();
    });
  }

  int wait_for_exit() override {
    if (thread_.joinable() && !dispatcher_->on_gtk_thread()) thread_.join();
    std::lock_guard lock(exit_mutex_);
    return exit_code_.value_or(0);
  }

 private:
  void run_loop(std::promise<base::Status>& started) {
    try {
      dispatcher_->set_gtk_thread(std::this_thread::get_id());
      if (!gtk_init_check(nullptr, nullptr)) {
        dispatcher_->close();
        started.set_value(base::error("No se pudo abrir la pantalla (X11): revise DISPLAY."));
        return;
      }
      // The pages keep nothing between runs, so the web view keeps nothing on disk:
      // no cookies, caches or local storage that other users could read.
      context_ = webkit_web_context_new_ephemeral();
      webkit_web_context_register_uri_scheme(context_, kScheme, on_scheme_request, this, nullptr);
      WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
      webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
      webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
      store_downloads_in_folder(context_);
      started.set_value({});
      gtk_main();
      dispatcher_->close();
      for (auto& [label, window] : windows_) window->destroy_widgets();
      // Work posted before the dispatcher closed still runs, so no caller waits for ever.
      while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
      {
        std::lock_guard lock(windows_mutex_);
        window_handles_.clear();
      }
      windows_.clear();
      g_clear_object(&context_);
    } catch (...) {
      dispatcher_->close();
    }
  }

  WebKitUserContentManager* make_content_manager(GtkWebWindow* window) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script =
        webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    const std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_script_message), window);
    g_object_set_data(G_OBJECT(content), "talmora-shell", this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                           nullptr);
    const std::string drawn = std::string("script-message-received::") + kDrawnHandlerName;
    g_signal_connect(content, drawn.c_str(), G_CALLBACK(on_page_drawn), window);
    webkit_user_content_manager_register_script_message_handler(content, kDrawnHandlerName);
    const std::string caret = std::string("script-message-received::") + kCaretHandlerName;
    g_signal_connect(content, caret.c_str(), G_CALLBACK(on_page_caret), window);
    webkit_user_content_manager_register_script_message_handler(content, kCaretHandlerName);
    return content;
  }

  // GTK thread only. The chooser owns the callback until it answers; a chooser
  // dropped unanswered drops the callback unanswered.
  void open_file_chooser(const std::string& parent, const FileDialogOptions& options,
                         const std::shared_ptr<FileDialogDone>& done) {
    GtkWindow* parent_window = nullptr;
    if (auto it = windows_.find(parent); it != windows_.end() && it->second->view()) {
      parent_window = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(it->second->view())));
    }
    const GtkFileChooserAction action = options.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        options.title.empty() ? nullptr : options.title.c_str(), parent_window, action,
        options.save ? "_Guardar" : "_Abrir", "_Cancelar");
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    if (options.save) {
      gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    } else {
      gtk_file_chooser_set_select_multiple(files, options.multiple);
    }
    for (const auto& filter : options.filters) {
      GtkFileFilter* f = gtk_file_filter_new();
      gtk_file_filter_set_name(f, filter.name.c_str());
      for (const auto& ext : filter.extensions) {
        // Patterns are case-sensitive: "*.[mM][pP]3" accepts either case.
        std::string pattern = "*.";
        for (char c : ext) {
          const char lower = static_cast<char>(g_ascii_tolower(c));
          const char upper = static_cast<char>(g_ascii_toupper(c));
          if (lower == upper) {
            pattern += c;
          } else {
            pattern += std::string("[") + lower + upper + "]";
          }
        }
        gtk_file_filter_add_pattern(f, pattern.c_str());
      }
      gtk_file_chooser_add_filter(files, f);
    }
    if (!options.default_path.empty()) {
      const std::string& path = options.default_path;
      gchar* folder = g_path_get_dirname(path.c_str());
      gchar* name = g_path_get_basename(path.c_str());
      if (g_path_is_absolute(path.c_str())) gtk_file_chooser_set_current_folder(files, folder);
      if (options.save) gtk_file_chooser_set_current_name(files, name);
      g_free(folder);
      g_free(name);
    }
    g_object_set_data_full(
        G_OBJECT(chooser), "talmora-done",
        std::make_unique<std::shared_ptr<FileDialogDone>>(done).release(),
        [](gpointer p) { delete static_cast<std::shared_ptr<FileDialogDone>*>(p); });
    g_signal_connect(chooser, "response", G_CALLBACK(on_file_chooser_response), nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  }

  static void on_file_chooser_response(GtkNativeDialog* dialog, gint response, gpointer) {
    auto* held = static_cast<std::shared_ptr<FileDialogDone>*>(
        g_object_get_data(G_OBJECT(dialog), "talmora-done"));
    if (held) {
      std::shared_ptr<FileDialogDone> done = *held;
      std::vector<std::string> paths;
      if (response == GTK_RESPONSE_ACCEPT) {
        GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* n = names; n; n = n->next) {
          paths.emplace_back(static_cast<const char*>(n->data));
          g_free(n->data);
        }
        g_slist_free(names);
      }
      g_object_set_data(G_OBJECT(dialog), "talmora-done", nullptr);
      try {
        (*done)(std::move(paths));
      } catch (...) {
        // The answer's own failure stays with it; the dialog is released below.
      }
    }
    g_object_unref(dialog);
  }

  // The first window's page loads at once; the pages of the windows made after it wait
  // until it has painted. They share its web process, whose one thread would otherwise
  // run their scripts and layouts before the first window's drawing.
  void load_in_turn(GtkWebWindow* window) {
    if (!first_page_) {
      first_page_ = window;
      window->on_drawn([this] {
        for (auto& [label, waiting] : windows_) waiting->load_page();
      });
    }
    if (window == first_page_ || first_page_->drawn()) window->load_page();
  }

  void register_handle(const std::shared_ptr<GtkWebWindow>& window) {
    std::lock_guard lock(windows_mutex_);
    window_handles_[window->label()] = window;
  }

  void emit(std::optional<std::string> label, std::string_view event,
            const base::JsonValue& payload) {
    dispatcher_->post([this, label = std::move(label), event = std::string(event),
                       json = base::write_json_compact(payload)] {
      for (auto& [name, window] : windows_) {
        if (label && name != *label) continue;
        if (!window->view() || !window->page_loaded()) continue;
        GVariantBuilder args;
        g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&args, "{sv}", "event", g_variant_new_string(event.c_str()));
        g_variant_builder_add(&args, "{sv}", "payload", g_variant_new_string(json.c_str()));
        webkit_web_view_call_async_javascript_function(window->view(), kDeliverCall, -1,
                                                       g_variant_builder_end(&args), nullptr,
                                                       nullptr, nullptr, nullptr, nullptr);
      }
    });
  }

  // The shell takes file drags from the web view: a drag that offers a list of
  // addresses never reaches the page, whose own drop would open the file in place.
  // Other drags (text within the page) stay with the view.
  void take_file_drops(GtkWebWindow* window) {
    GtkWidget* view = GTK_WIDGET(window->view());
    g_object_set_data(G_OBJECT(view), "talmora-shell", this);
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), window);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), window);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), window);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), window);
  }

  static GtkShell* shell_of(GtkWidget* view) {
    return static_cast<GtkShell*>(g_object_get_data(G_OBJECT(view), "talmora-shell"));
  }

  static GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

  void report_file_drag(const std::string& label, FileDropKind kind,
                        const std::vector<std::string>& paths) {
    if (!options_.on_file_drop) return;
    try {
      options_.on_file_drop(label, kind, paths);
    } catch (...) {
      // The handler's failure stays with it; the drag itself is over.
    }
  }

  static gboolean on_drag_motion(GtkWidget* view, GdkDragContext* context, gint, gint, guint time,
                                 gpointer data) {
    auto* window = static_cast<GtkWebWindow*>(data);
    auto& drag = window->file_drag();
    if (!drag.inside) {
      GList* targets = gdk_drag_context_list_targets(context);
      if (!g_list_find(targets, GDK_ATOM_TO_POINTER(uri_list_atom()))) return FALSE;
      drag.inside = true;
      drag.dropping = false;
      ++drag.leaves;  // a leave still pending belongs to the drag that ended
      shell_of(view)->report_file_drag(window->label(), FileDropKind::enter, {});
    } else {
      shell_of(view)->report_file_drag(window->label(), FileDropKind::over, {});
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
  }

  // GTK sends a leave just before a drop: the leave is reported from the queue, once
  // it is clear that no drop followed.
  static void on_drag_leave(GtkWidget* view, GdkDragContext*, guint, gpointer data) {
    auto* window = static_cast<GtkWebWindow*>(data);
    auto& drag = window->file_drag();
    if (!drag.inside) return;
    g_signal_stop_emission_by_name(view, "drag-leave");
    drag.inside = false;
    const uint64_t leave = ++drag.leaves;
    GtkShell* self = shell_of(view);
    self->dispatcher_->post([self, label = window->label(), leave] {
      auto it = self->windows_.find(label);
      if (it == self->windows_.end()) return;
      auto& later = it->second->file_drag();
      if (later.leaves != leave || later.dropping || later.inside) return;
      self->report_file_drag(label, FileDropKind::leave, {});
    });
  }

  static gboolean on_drag_drop(GtkWidget* view, GdkDragContext* context, gint, gint, guint time,
                               gpointer data) {
    auto* window = static_cast<GtkWebWindow*>(data);
    auto& drag = window->file_drag();
    GList* targets = gdk_drag_context_list_targets(context);
    if (!g_list_find(targets, GDK_ATOM_TO_POINTER(uri_list_atom()))) return FALSE;
    drag.inside = false;
    drag.dropping = true;
    ++drag.leaves;  // the leave GTK sent just before is no leave
    gtk_drag_get_data(view, context, uri_list_atom(), time);
    return TRUE;
  }

  static void on_drag_data_received(GtkWidget* view, GdkDragContext* context, gint, gint,
                                    GtkSelectionData* selection, guint, guint time, gpointer data) {
    auto* window = static_cast<GtkWebWindow*>(data);
    auto& drag = window->file_drag();
    if (!drag.dropping) return;
    g_signal_stop_emission_by_name(view, "drag-data-received");
    drag.dropping = false;
    std::vector<std::string> paths;
    const gint length = selection ? gtk_selection_data_get_length(selection) : -1;
    if (length > 0) {
      const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(selection));
      paths = local_paths_from_uri_list(std::string_view(bytes, static_cast<size_t>(length)));
    }
    gtk_drag_finish(context, !paths.empty(), FALSE, time);
    shell_of(view)->report_file_drag(window->label(), FileDropKind::drop, paths);
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    try {
      const char* path = webkit_uri_scheme_request_get_path(request);
      std::optional<std::string> bytes;
      if (path && self->options_.assets) bytes = self->options_.assets(path);
      if (!bytes) {
        GError* error =
            g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No existe: %s", path ? path : "");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
      }
      const gsize size = bytes->size();
      GBytes* body = g_bytes_new(bytes->data(), size);
      GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
      g_bytes_unref(body);
      WebKitURISchemeResponse* response =
          webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
      g_object_unref(stream);
      const std::string type = content_type_for_path(path);
      webkit_uri_scheme_response_set_content_type(response, type.c_str());
      webkit_uri_scheme_response_set_status(response, 200, "OK");
      SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
      soup_message_headers_append(headers, "Content-Type", type.c_str());
      if (!self->options_.content_security_policy.empty()) {
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    self->options_.content_security_policy.c_str());
      }
      webkit_uri_scheme_response_set_http_headers(response, headers);
      webkit_uri_scheme_request_finish_with_response(request, response);
      g_object_unref(response);
    } catch (...) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "Fallo interno");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
    }
  }

  // Pages stay on their own window's origin: every navigation elsewhere (links, form
  // posts, window.open, redirects) is refused. A document the page made itself (a blob
  // address of its origin) is downloaded, never shown.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
    auto* window = static_cast<GtkWebWindow*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const std::string own = window->origin() + "/";
    const bool same_origin = uri && std::string_view(uri).substr(0, own.size()) == own;
    const std::string own_blob = "blob:" + own;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
        std::string_view(uri).substr(0, own_blob.size()) == own_blob) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !same_origin) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* window = static_cast<GtkWebWindow*>(data);
    // Events go to a page from the moment its document exists: the bridge is injected
    // at document start, and a page that subscribes while its module script runs
    // (before the load finishes) must not miss what happens next.
    if (event == WEBKIT_LOAD_STARTED) window->set_page_loaded(false);
    if (event == WEBKIT_LOAD_COMMITTED) window->set_page_loaded(true);
  }

  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
    static_cast<GtkWebWindow*>(data)->page_drawn();
    return FALSE;
  }

  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer data) {
    static_cast<GtkWebWindow*>(data)->page_drawn();
  }

  // The message's value is not read.
  static void on_page_drawn(WebKitUserContentManager*, gpointer, gpointer data) {
    static_cast<GtkWebWindow*>(data)->page_drawn();
  }

  // {x, y, width, height} in CSS pixels of the viewport, or null.
  static void on_page_caret(WebKitUserContentManager*, WebKitJavascriptResult* result,
                            gpointer data) {
    auto* window = static_cast<GtkWebWindow*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    std::optional<ScreenRect> rect;
    if (value && jsc_value_is_object(value)) {
      double parts[4] = {};
      const char* names[4] = {"x", "y", "width", "height"};
      bool numbers = true;
      for (int i = 0; i < 4; ++i) {
        JSCValue* part = jsc_value_object_get_property(value, names[i]);
        numbers = numbers && jsc_value_is_number(part);
        if (numbers) parts[i] = jsc_value_to_double(part);
        g_object_unref(part);
      }
      if (numbers && std::isfinite(parts[0]) && std::isfinite(parts[1]) &&
          std::isfinite(parts[3]) && parts[3] >= 0) {
        rect = ScreenRect{parts[0], parts[1], parts[2], parts[3]};
      }
    }
    window->set_page_caret(rect);
  }

  static gboolean on_delete_event(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    try {
      for (auto& [label, window] : self->windows_) {
        if (window->view() && gtk_widget_get_toplevel(GTK_WIDGET(window->view())) == widget) {
          if (self->options_.on_close_requested && self->options_.on_close_requested(label)) {
            return TRUE;
          }
          break;
        }
      }
    } catch (...) {
      return TRUE;  // keep the window when the handler failed
    }
    return FALSE;
  }

  static gboolean on_script_message(WebKitUserContentManager* content, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer data) {
    auto* window = static_cast<GtkWebWindow*>(data);
    auto* self = static_cast<GtkShell*>(g_object_get_data(G_OBJECT(content), "talmora-shell"));
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    try {
      InvokeRequest request;
      request.window = window->label();
      request.origin = window->origin();
      JSCValue* cmd =
          jsc_value_is_object(value) ? jsc_value_object_get_property(value, "cmd") : nullptr;
      JSCValue* args =
          jsc_value_is_object(value) ? jsc_value_object_get_property(value, "args") : nullptr;
      std::optional<base::JsonValue> parsed;
      if (cmd && jsc_value_is_string(cmd) && args) {
        char* text = jsc_value_to_string(cmd);
        request.command = text;
        g_free(text);
        char* json = jsc_value_to_json(args, 0);
        if (json) parsed = base::parse_json(json);
        g_free(json);
      }
      if (cmd) g_object_unref(cmd);
      if (args) g_object_unref(args);
      if (request.command.empty() || !parsed || !parsed->as_object()) {
        send_reply(*pending, base::error("Argumentos no válidos."));
        return TRUE;
      }
      request.args = std::move(*parsed);
      std::weak_ptr<GtkDispatcher> weak = self->dispatcher_;
      InvokeReply answer([pending, weak](base::Result<base::JsonValue> result) mutable {
        auto dispatcher = weak.lock();
        if (!dispatcher) return;
        // Replies take the same queue as events, also when answered on this thread:
        // a page then sees a state's snapshot and its change events in the order in
        // which native code produced them.
        if (!dispatcher->post([pending, result] { send_reply(*pending, result); })) {
          // The loop has ended: the GObjects may only be released on its thread.
          pending->abandon();
        }
      });
      if (!self->options_.on_invoke) {
        answer(base::error("Comando desconocido: " + request.command));
        return TRUE;
      }
      try {
        self->options_.on_invoke(std::move(request), answer);
      } catch (...) {
        answer(base::error("Fallo interno del comando."));  // ignored when already answered
      }
    } catch (...) {
      send_reply(*pending, base::error("Fallo interno del comando."));
    }
    return TRUE;
  }

  ShellOptions options_;
  std::shared_ptr<GtkDispatcher> dispatcher_;
  std::jthread thread_;
  WebKitWebContext* context_ = nullptr;
  // GTK thread only.
  std::map<std::string, std::shared_ptr<GtkWebWindow>> windows_;
  GtkWebWindow* first_page_ = nullptr;  // one of windows_
  // Handles for lookups from any thread.
  std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<WebWindow>> window_handles_;
  std::mutex exit_mutex_;
  std::optional<int> exit_code_;
};

}  // namespace

base::Result<std::unique_ptr<Shell>> create_gtk_shell(ShellOptions options) {
  auto shell = std::make_unique<GtkShell>(std::move(options));
  auto started = shell->start();
  if (!started.ok()) return started.error();
  return std::unique_ptr<Shell>(std::move(shell));
}

}  // namespace talmora::platform::linux_backend
