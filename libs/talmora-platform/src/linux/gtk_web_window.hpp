#pragma once
// A GTK window holding one WebKit web view; lives on the GTK thread. The public
// members of WebWindow hop there through the dispatcher; the widget pointers are
// touched only on the GTK thread and become null when the window is destroyed.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gtk_dispatcher.hpp"
#include "talmora/platform/web_window.hpp"

namespace talmora::platform::linux_backend {

class GtkWebWindow final : public WebWindow {
 public:
  GtkWebWindow(std::shared_ptr<GtkDispatcher> dispatcher, WindowOptions options);
  ~GtkWebWindow() override;

  // GTK thread only. With `related`, the view shares that view's web process. The page
  // is loaded by load_page(), at once or later.
  base::Status build(WebKitWebContext* context, WebKitUserContentManager* content,
                     WebKitWebView* related);
  void load_page();
  bool drawn() const { return drawn_; }
  // Called once, on the GTK thread, when page_drawn() first comes.
  void on_drawn(std::function<void()> fn) { on_drawn_ = std::move(fn); }
  void destroy_widgets();
  WebKitWebView* view() const { return view_; }
  bool page_loaded() const { return page_loaded_; }
  void set_page_loaded(bool loaded) { page_loaded_ = loaded; }
  // The page has painted its first content (its failed load, its ended web process and
  // a time limit count too): a window shown before then, kept fully transparent, becomes
  // visible now, so that nobody sees it as an empty frame.
  void page_drawn();
  // The caret of the page's focused text box as the page reports it, in CSS pixels of
  // its viewport; none when no text box has the focus.
  void set_page_caret(std::optional<ScreenRect> css_rect) { page_caret_ = css_rect; }
  // That caret in physical screen pixels, while this window is the one the window
  // manager holds active (a key grab does not change that); none otherwise.
  std::optional<ScreenRect> caret_when_active() const;
  // A drag of files over the view that the shell took from the page.
  struct FileDrag {
    bool inside = false;
    bool dropping = false;
    uint64_t leaves = 0;  // counts leaves, so that a leave followed by a drop is no leave
  };
  FileDrag& file_drag() { return file_drag_; }
  std::string origin() const { return "app://" + options_.label; }

  const std::string& label() const override { return options_.label; }
  base::Status set_title(const std::string& title) override;
  base::Status show() override;
  base::Status hide() override;
  base::Status show_without_activation(bool show) override;
  base::Status set_focus() override;
  base::Status unminimize() override;
  base::Result<bool> is_visible() override;
  base::Status set_position(PhysicalPoint top_left) override;
  base::Status set_inner_size(PhysicalSize size) override;
  base::Result<PhysicalPoint> outer_position() override;
  base::Result<PhysicalSize> inner_size() override;
  base::Result<PhysicalSize> outer_size() override;
  base::Status center() override;
  base::Result<std::optional<MonitorInfo>> current_monitor() override;
  base::Status set_ignore_cursor_events(bool ignore) override;

 private:
  template <class F>
  auto on_gtk(F&& fn);
  void apply_input_shape();
  int scale() const;

  std::shared_ptr<GtkDispatcher> dispatcher_;
  WindowOptions options_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool page_loaded_ = false;
  bool page_requested_ = false;
  bool drawn_ = false;
  std::function<void()> on_drawn_;
  guint drawn_limit_ = 0;  // the time-limit source, while it runs
  bool unseen_ = false;    // shown fully transparent until its page has painted
  FileDrag file_drag_;
  bool ignore_cursor_ = false;
  std::optional<ScreenRect> page_caret_;
};

// Monitor facts from GDK, converted to physical pixels. GTK thread only.
std::vector<MonitorInfo> gdk_monitors();
MonitorInfo monitor_info(GdkMonitor* monitor);

}  // namespace talmora::platform::linux_backend
