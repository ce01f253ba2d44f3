/*
 * Builds and drives one GTK window around a WebKit view, translating between GTK's logical units
 * and physical pixels. build() makes the widgets, load_page() starts the page together with a time
 * limit, and page_drawn() ends the transparent phase that show() may have begun. The WebWindow
 * overrides run their work through on_gtk(), which hands it to the dispatcher and answers with an
 * error when window_ is null. The other methods touch the widgets directly, so their caller must
 * already be on the GTK thread. destroy_widgets() must run there before the object goes, since the
 * timer and the closures hold a plain pointer to it.
 */
#include "gtk_web_window.hpp"

#include <gdk/gdkx.h>
// Xlib defines Status as a macro; ours is base::Status.
#undef Status

#include <algorithm>
#include <cmath>

namespace talmora::platform::linux_backend {

namespace {

constexpr const char* kWindowGone = "La ventana ya no existe.";
constexpr guint kDrawnLimitSeconds = 10;

gboolean clear_background(GtkWidget*, cairo_t* cr, gpointer) {
  // A transparent window starts from fully transparent pixels; the page paints over.
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  // SOURCE replaces the pixels, alpha included; with cairo's default OVER, painting a colour of
  // alpha 0 would change nothing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  // FALSE lets GTK's own draw handler run next and draw the web view; TRUE would end the signal
  // here and leave the window empty.
  return FALSE;
}

}  // namespace

MonitorInfo monitor_info(GdkMonitor* monitor) {
  // GDK reports logical units, so each edge is multiplied by the monitor's own factor: at scale 2,
  // x 1920 and width 1280 become 3840 and 2560.
  const double s = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle g{}, w{};
  gdk_monitor_get_geometry(monitor, &g);
  gdk_monitor_get_workarea(monitor, &w);
  MonitorInfo info;
  info.bounds = {g.x * s, g.y * s, g.width * s, g.height * s};
  info.work_area = {w.x * s, w.y * s, w.width * s, w.height * s};
  info.scale = s;
  info.primary = gdk_monitor_is_primary(monitor);
  return info;
}

std::vector<MonitorInfo> gdk_monitors() {
  std::vector<MonitorInfo> out;
  GdkDisplay* display = gdk_display_get_default();
  // Without a default display the list is empty rather than an error.
  if (!display) return out;
  const int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    if (GdkMonitor* m = gdk_display_get_monitor(display, i)) out.push_back(monitor_info(m));
  }
  return out;
}

GtkWebWindow::GtkWebWindow(std::shared_ptr<GtkDispatcher> dispatcher, WindowOptions options)
    : dispatcher_(std::move(dispatcher)), options_(std::move(options)) {}

GtkWebWindow::~GtkWebWindow() {
  // The shell destroys the widgets on the GTK thread before it lets go of its windows;
  // a window still holding widgets here belongs to a shell that is gone.
}

// Runs fn through the dispatcher and returns its result. Both ways out must have one type, so fn
// has to return something that can be built from base::error, such as a Status or a Result.
template <class F>
auto GtkWebWindow::on_gtk(F&& fn) {
  return dispatcher_->call([this, f = std::forward<F>(fn)]() mutable {
    using R = std::invoke_result_t<F>;
    // Tested inside the closure, not before the dispatch, because the window can be destroyed
    // while the call waits its turn. Callers' lambdas may therefore use window_ without a test of
    // their own.
    if (!window_) return R(base::error(kWindowGone));
    return f();
  });
}

int GtkWebWindow::scale() const {
  return window_ ? gtk_widget_get_scale_factor(window_) : 1;
}

std::optional<ScreenRect> GtkWebWindow::caret_when_active() const {
  if (!page_caret_ || !window_ || !view_ || !gtk_widget_get_visible(window_)) return std::nullopt;
  GdkWindow* gdk = gtk_widget_get_window(window_);
  GdkScreen* screen = gtk_widget_get_screen(window_);
  if (!gdk || !screen || !GDK_IS_X11_WINDOW(gdk)) return std::nullopt;
  // _NET_ACTIVE_WINDOW, which GTK's own focus state does not follow while a key grab
  // holds the keyboard.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GdkWindow* active = gdk_screen_get_active_window(screen);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!active) return std::nullopt;
  // Compared by X window id, so the answer does not depend on GDK giving the same object for both.
  const bool in_front =
      GDK_IS_X11_WINDOW(active) && gdk_x11_window_get_xid(active) == gdk_x11_window_get_xid(gdk);
  // GDK returns the active window with a reference for the caller, so it is dropped before either
  // way out.
  g_object_unref(active);
  if (!in_front) return std::nullopt;
  int view_x = 0, view_y = 0, origin_x = 0, origin_y = 0;
  if (!gtk_widget_translate_coordinates(GTK_WIDGET(view_), window_, 0, 0, &view_x, &view_y)) {
    return std::nullopt;
  }
  gdk_window_get_origin(gdk, &origin_x, &origin_y);
  const double zoom = webkit_web_view_get_zoom_level(view_);
  const double s = scale();
  const ScreenRect& css = *page_caret_;
  // Page zoom applies to the CSS values only, and the scale factor to the whole sum. With origin
  // 100, view offset 0, caret x 40, zoom 1.5 and scale 2, x is (100 + 0 + 60) * 2 = 320. The caret
  // is one pixel wide and at least one high.
  return ScreenRect{(origin_x + view_x + css.x * zoom) * s, (origin_y + view_y + css.y * zoom) * s,
                    1.0, std::max(1.0, css.height * zoom * s)};
}

base::Status GtkWebWindow::build(WebKitWebContext* context, WebKitUserContentManager* content,
                                 WebKitWebView* related) {
  // A window that may never take the focus is an override-redirect popup: the window
  // manager never activates it, and only such a window lets clicks through (a managed
  // window's frame still takes them).
  window_ = gtk_window_new(options_.focusable ? GTK_WINDOW_TOPLEVEL : GTK_WINDOW_POPUP);
  // Our own reference keeps the pointer valid until destroy_widgets() gives it up, even after GTK
  // has destroyed the widget.
  g_object_ref_sink(window_);
  GtkWindow* win = GTK_WINDOW(window_);
  gtk_window_set_title(win, options_.title.c_str());
  gtk_window_set_decorated(win, options_.decorations);
  gtk_window_set_resizable(win, options_.resizable);
  gtk_window_set_keep_above(win, options_.always_on_top);
  gtk_window_set_skip_taskbar_hint(win, options_.skip_taskbar);
  gtk_window_set_skip_pager_hint(win, options_.skip_taskbar);
  if (!options_.focusable) {
    gtk_window_set_accept_focus(win, FALSE);
    gtk_window_set_focus_on_map(win, FALSE);
    gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_NOTIFICATION);
  }
  if (options_.inner_size) {
    const int w = static_cast<int>(std::lround(options_.inner_size->width));
    const int h = static_cast<int>(std::lround(options_.inner_size->height));
    gtk_window_set_default_size(win, w, h);
    // The size request is also a lower limit on the window, so set_inner_size() has to change it
    // along with the size.
    if (!options_.focusable) gtk_widget_set_size_request(window_, w, h);
  }
  if (options_.min_inner_size) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(std::lround(options_.min_inner_size->width));
    hints.min_height = static_cast<int>(std::lround(options_.min_inner_size->height));
    gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (options_.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(window_);
    // The visual has to be chosen before the window is realized below. Where the screen has no
    // RGBA visual, the window keeps its default one and still gets the draw handler.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
      gtk_widget_set_visual(window_, visual);
    }
    gtk_widget_set_app_paintable(window_, TRUE);
    g_signal_connect(window_, "draw", G_CALLBACK(clear_background), nullptr);
  }

  // A related view takes its web context from the other view, so context matters only when related
  // is null.
  view_ = related ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                 "user-content-manager", content, nullptr))
                  : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                 "user-content-manager", content, nullptr));
  if (options_.transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    // The view paints a background of its own, opaque by default, which would cover the cleared
    // window.
    webkit_web_view_set_background_color(view_, &clear);
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  // Realizing creates the GdkWindow even for a window that stays hidden, so the input shape and
  // the monitor lookup work before the first show.
  gtk_widget_realize(window_);
  if (options_.visible) gtk_widget_show(window_);
  return {};
}

void GtkWebWindow::load_page() {
  // Only the first call after build() loads; later ones do nothing.
  if (page_requested_ || !view_) return;
  page_requested_ = true;
  const std::string uri = origin() + options_.page;
  webkit_web_view_load_uri(view_, uri.c_str());
  // A page that has painted nothing after this long is shown as it is.
  drawn_limit_ = g_timeout_add_seconds(
      kDrawnLimitSeconds,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<GtkWebWindow*>(data);
        // Returning G_SOURCE_REMOVE already ends this source, so the id is cleared first;
        // otherwise page_drawn() would try to remove it as well.
        self->drawn_limit_ = 0;
        self->page_drawn();
        return G_SOURCE_REMOVE;
      },
      this);
}

void GtkWebWindow::page_drawn() {
  // Paint, failure and time limit can all arrive; the first one counts and the rest stop here.
  if (drawn_ || !window_) return;
  drawn_ = true;
  if (drawn_limit_) g_source_remove(drawn_limit_);
  drawn_limit_ = 0;
  if (unseen_) gtk_widget_set_opacity(window_, 1.0);
  unseen_ = false;
  // Called last, when the state is settled, and moved out so that it runs once. A function stored
  // after this point is never called, because drawn_ is not reset.
  if (auto then = std::move(on_drawn_)) then();
}

void GtkWebWindow::destroy_widgets() {
  // Removed before the test of window_, since the source holds a plain pointer to this object.
  if (drawn_limit_) g_source_remove(drawn_limit_);
  drawn_limit_ = 0;
  if (!window_) return;
  // Destroying the window takes the contained view with it; view_ holds no reference of its own
  // and is just cleared.
  gtk_widget_destroy(window_);
  g_object_unref(window_);
  window_ = nullptr;
  view_ = nullptr;
}

base::Status GtkWebWindow::set_title(const std::string& title) {
  return on_gtk([this, title]() -> base::Status {
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    return {};
  });
}

base::Status GtkWebWindow::show() {
  return on_gtk([this]() -> base::Status {
    // Shown at once, so that the page lays itself out and paints while nobody sees it,
    // but fully transparent until it has painted: no empty frame on the screen.
    if (!drawn_ && !gtk_widget_get_visible(window_)) {
      unseen_ = true;
      gtk_widget_set_opacity(window_, 0.0);
    }
    gtk_widget_show(window_);
    return {};
  });
}

base::Status GtkWebWindow::hide() {
  return on_gtk([this]() -> base::Status {
    gtk_widget_hide(window_);
    return {};
  });
}

base::Status GtkWebWindow::show_without_activation(bool show) {
  return on_gtk([this, show]() -> base::Status {
    GtkWindow* win = GTK_WINDOW(window_);
    if (!show) {
      gtk_widget_hide(window_);
      return {};
    }
    // Focus on map is switched off for this one show and then put back, so a later show() behaves
    // as before.
    const gboolean focus_on_map = gtk_window_get_focus_on_map(win);
    gtk_window_set_focus_on_map(win, FALSE);
    gtk_widget_show(window_);
    if (ignore_cursor_) apply_input_shape();
    // Raising changes only the stacking order, whereas presenting the window would also ask for
    // the focus.
    if (GdkWindow* gdk = gtk_widget_get_window(window_)) gdk_window_raise(gdk);
    gtk_window_set_focus_on_map(win, focus_on_map);
    return {};
  });
}

base::Status GtkWebWindow::set_focus() {
  return on_gtk([this]() -> base::Status {
    if (!options_.focusable) return base::error("Esta ventana no puede recibir el foco.");
    GdkWindow* gdk = gtk_widget_get_window(window_);
    // Window managers may refuse activation to a request without a fresh timestamp, so the X
    // server is asked for its current time.
    const guint32 time =
        gdk && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_get_server_time(gdk) : GDK_CURRENT_TIME;
    gtk_window_present_with_time(GTK_WINDOW(window_), time);
    return {};
  });
}

base::Status GtkWebWindow::unminimize() {
  return on_gtk([this]() -> base::Status {
    gtk_window_deiconify(GTK_WINDOW(window_));
    return {};
  });
}

base::Result<bool> GtkWebWindow::is_visible() {
  return on_gtk([this]() -> base::Result<bool> { return bool(gtk_widget_get_visible(window_)); });
}

base::Status GtkWebWindow::set_position(PhysicalPoint p) {
  return on_gtk([this, p]() -> base::Status {
    const int s = scale();
    // Integer division drops the remainder: at scale 2, x 301 becomes 150, which outer_position()
    // would report as 300.
    gtk_window_move(GTK_WINDOW(window_), p.x / s, p.y / s);
    return {};
  });
}

base::Status GtkWebWindow::set_inner_size(PhysicalSize size) {
  return on_gtk([this, size]() -> base::Status {
    const int s = scale();
    // GTK needs a size of at least 1: at scale 2, a width of 1 divides to 0 and is raised to 1.
    const int w = std::max(1, static_cast<int>(size.width) / s);
    const int h = std::max(1, static_cast<int>(size.height) / s);
    // Set before the resize, because an older request of 400 would hold back a resize to 300.
    if (!options_.focusable) gtk_widget_set_size_request(window_, w, h);
    gtk_window_resize(GTK_WINDOW(window_), w, h);
    return {};
  });
}

base::Result<PhysicalPoint> GtkWebWindow::outer_position() {
  return on_gtk([this]() -> base::Result<PhysicalPoint> {
    const int s = scale();
    GdkWindow* gdk = gtk_widget_get_window(window_);
    // Frame extents include the window manager's decorations but mean something only once the
    // window is on screen; a hidden window falls back to the position GTK keeps.
    if (gdk && gtk_widget_get_visible(window_)) {
      GdkRectangle frame{};
      gdk_window_get_frame_extents(gdk, &frame);
      return PhysicalPoint{frame.x * s, frame.y * s};
    }
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
    return PhysicalPoint{x * s, y * s};
  });
}

base::Result<PhysicalSize> GtkWebWindow::inner_size() {
  return on_gtk([this]() -> base::Result<PhysicalSize> {
    const int s = scale();
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    return PhysicalSize{static_cast<uint32_t>(w * s), static_cast<uint32_t>(h * s)};
  });
}

base::Result<PhysicalSize> GtkWebWindow::outer_size() {
  return on_gtk([this]() -> base::Result<PhysicalSize> {
    const int s = scale();
    GdkWindow* gdk = gtk_widget_get_window(window_);
    if (gdk && gtk_widget_get_visible(window_)) {
      GdkRectangle frame{};
      gdk_window_get_frame_extents(gdk, &frame);
      return PhysicalSize{static_cast<uint32_t>(frame.width * s),
                          static_cast<uint32_t>(frame.height * s)};
    }
    // A hidden window has no frame to measure, so the result equals inner_size().
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    return PhysicalSize{static_cast<uint32_t>(w * s), static_cast<uint32_t>(h * s)};
  });
}

base::Result<std::optional<MonitorInfo>> GtkWebWindow::current_monitor() {
  return on_gtk([this]() -> base::Result<std::optional<MonitorInfo>> {
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkWindow* gdk = gtk_widget_get_window(window_);
    GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    // Having no monitor is a valid, empty answer here, while center() treats it as an error.
    if (!monitor) return std::optional<MonitorInfo>{};
    return std::optional<MonitorInfo>{monitor_info(monitor)};
  });
}

base::Status GtkWebWindow::center() {
  return on_gtk([this]() -> base::Status {
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkWindow* gdk = gtk_widget_get_window(window_);
    GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) return base::error("No hay monitor.");
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    // The move places the frame's corner, so a visible window is centred by its frame size, not
    // its content size.
    if (gdk && gtk_widget_get_visible(window_)) {
      GdkRectangle frame{};
      gdk_window_get_frame_extents(gdk, &frame);
      w = frame.width;
      h = frame.height;
    }
    // Everything here stays in logical units, so no scale is applied. A work area at y 30 with
    // height 1050 and a frame height of 600 give 30 + 225 = 255.
    gtk_window_move(GTK_WINDOW(window_), area.x + (area.width - w) / 2,
                    area.y + (area.height - h) / 2);
    return {};
  });
}

void GtkWebWindow::apply_input_shape() {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  // Without a GdkWindow nothing is applied, but ignore_cursor_ keeps the wish and
  // show_without_activation() applies it after showing.
  if (!gdk) return;
  if (ignore_cursor_) {
    // An empty region and a null one are opposites: the empty one accepts no pointer input, so
    // clicks reach what lies beneath, while null removes the shape and the whole window takes
    // input again.
    cairo_region_t* empty = cairo_region_create();
    gdk_window_input_shape_combine_region(gdk, empty, 0, 0);
    cairo_region_destroy(empty);
  } else {
    gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
  }
}

base::Status GtkWebWindow::set_ignore_cursor_events(bool ignore) {
  return on_gtk([this, ignore]() -> base::Status {
    // Stored first, because apply_input_shape() reads the field.
    ignore_cursor_ = ignore;
    apply_input_shape();
    return {};
  });
}

}  // namespace talmora::platform::linux_backend
