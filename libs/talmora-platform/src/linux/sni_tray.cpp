/*
 * Shows a tray icon by exporting a StatusNotifierItem object on the session bus, and opens a GTK
 * menu when the desktop's host asks for it. The factory checks the icon and runs build() through
 * the dispatcher; the public methods and the teardown go the same way, so the bus, menu and
 * options are used on the GTK thread. The host pulls what it shows: a setter stores the new value
 * in options_ and emits a signal, and the host then reads the property. Host calls arrive in
 * on_method, which runs the click handler or opens the menu, while menu choices go from GTK to the
 * on_menu handler.
 */
#include "sni_tray.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>

namespace talmora::platform::linux_backend {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// GDBus checks calls against this description before they reach the handlers. A property added
// here also needs a branch in on_get_property, and a method that returns values would need its own
// reply in on_method.
constexpr const char* kItemXml = R"XML(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewTitle"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)XML";

std::atomic<int> g_tray_counter{0};

// IconPixmap wants ARGB32 in network byte order, one (width, height, bytes) entry.
GVariant* pixmap_variant(const RgbaImage& image) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  // An invalid image gives an empty array, which still has the type the property promises.
  if (image.valid()) {
    std::string argb(image.pixels.size(), '\0');
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
      // Alpha moves from last to first: a pixel 10, 20, 30, 255 becomes 255, 10, 20, 30. Working
      // on single bytes gives network order on any machine.
      argb[i] = static_cast<char>(image.pixels[i + 3]);
      argb[i + 1] = static_cast<char>(image.pixels[i]);
      argb[i + 2] = static_cast<char>(image.pixels[i + 1]);
      argb[i + 3] = static_cast<char>(image.pixels[i + 2]);
    }
    // The bytes are copied into the variant, so the local string may go.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&list, "(ii@ay)", static_cast<gint32>(image.width),
                          static_cast<gint32>(image.height), bytes);
  }
  return g_variant_builder_end(&list);
}

class SniTray final : public TrayIcon {
 public:
  SniTray(std::shared_ptr<GtkDispatcher> dispatcher, TrayOptions options)
      : dispatcher_(std::move(dispatcher)), options_(std::move(options)) {}

  // The callbacks hold a bare `this`, so they must be detached on the GTK thread before the object
  // goes. This also runs after a failed build().
  ~SniTray() override {
    (void)dispatcher_->call([this]() -> base::Status {
      teardown();
      return {};
    });
  }

  // GTK thread.
  base::Status build() {
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus_) {
      std::string text = error ? error->message : "sin bus de sesión";
      g_clear_error(&error);
      return base::error("No se pudo crear el icono de la bandeja: " + text);
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
    // The null entry is the property setter: every property is read-only.
    static const GDBusInterfaceVTable vtable = {on_method, on_get_property, nullptr, {}};
    registration_ = g_dbus_connection_register_object(bus_, kItemPath, node->interfaces[0], &vtable,
                                                      this, nullptr, &error);
    // The registration keeps its own reference to the interface description.
    g_dbus_node_info_unref(node);
    if (!registration_) {
      std::string text = error ? error->message : "";
      g_clear_error(&error);
      return base::error("No se pudo crear el icono de la bandeja: " + text);
    }
    // The process id and counter keep the name distinct on the bus, for example
    // org.kde.StatusNotifierItem-4321-1 for the first tray of process 4321.
    bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" +
                std::to_string(++g_tray_counter);
    name_owner_ = g_bus_own_name_on_connection(bus_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                               nullptr, nullptr, nullptr, nullptr);
    // The callback also fires if the watcher is already running, and again whenever it comes back,
    // so the icon is registered anew after the desktop's panel restarts. bus_name_ must be set by
    // then.
    watcher_ = g_bus_watch_name_on_connection(bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                              on_watcher_appeared, nullptr, this, nullptr);
    build_menu();
    return {};
  }

  base::Status set_icon(const RgbaImage& icon) override {
    return dispatcher_->call([this, icon]() -> base::Status {
      options_.icon = icon;
      // The signal carries no image; it prompts the host to read IconPixmap again.
      emit_signal("NewIcon");
      return {};
    });
  }

  base::Status set_tooltip(const std::string& text) override {
    return dispatcher_->call([this, text]() -> base::Status {
      options_.tooltip = text;
      emit_signal("NewToolTip");
      return {};
    });
  }

  base::Result<bool> is_checked(const std::string& item_id) override {
    return dispatcher_->call([this, item_id]() -> base::Result<bool> {
      // Only check items are in the map, so the id of a plain item gives the same error as an
      // unknown one.
      auto it = check_items_.find(item_id);
      if (it == check_items_.end()) return base::error("No existe el elemento " + item_id);
      return bool(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(it->second)));
    });
  }

  base::Result<bool> host_present() override {
    return dispatcher_->call([this]() -> base::Result<bool> {
      if (!bus_) return false;
      GError* error = nullptr;
      // Blocks the GTK thread while it waits, for 1000 ms at most. A timeout counts as no host,
      // like any other failed call.
      GVariant* reply = g_dbus_connection_call_sync(
          bus_, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
          g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
          G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
      if (!reply) {
        // No watcher on the bus: nothing shows the icon.
        g_clear_error(&error);
        return false;
      }
      GVariant* value = nullptr;
      g_variant_get(reply, "(v)", &value);
      // The property comes wrapped in a variant that could hold any type, so the type is tested
      // before the value is read.
      const bool present = value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) &&
                           g_variant_get_boolean(value);
      if (value) g_variant_unref(value);
      g_variant_unref(reply);
      return present;
    });
  }

 private:
  // Each part is optional, so a half-built tray is handled. The bus reference goes last because
  // unregistering the object needs it, and the ids are reset so that a second call does nothing.
  void teardown() {
    if (menu_) {
      gtk_widget_destroy(menu_);
      g_object_unref(menu_);
      menu_ = nullptr;
    }
    if (watcher_) g_bus_unwatch_name(watcher_);
    if (name_owner_) g_bus_unown_name(name_owner_);
    if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
    watcher_ = name_owner_ = registration_ = 0;
    g_clear_object(&bus_);
  }

  void build_menu() {
    menu_ = gtk_menu_new();
    // A new menu has a floating reference. Sinking it makes it ours, matched by the unref in
    // teardown().
    g_object_ref_sink(menu_);
    for (const auto& item : options_.menu) {
      GtkWidget* widget = nullptr;
      switch (item.kind) {
        case TrayMenuItem::Kind::kSeparator:
          widget = gtk_separator_menu_item_new();
          break;
        case TrayMenuItem::Kind::kCheck:
          widget = gtk_check_menu_item_new_with_label(item.text.c_str());
          // Done before the signal is connected below: setting a check item active emits
          // "activate", which would otherwise report the initial state as a click.
          gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
          check_items_[item.id] = widget;
          break;
        case TrayMenuItem::Kind::kPlain:
          widget = gtk_menu_item_new_with_label(item.text.c_str());
          break;
      }
      gtk_widget_set_sensitive(widget, item.enabled);
      if (item.kind != TrayMenuItem::Kind::kSeparator) {
        // The widget owns this copy of the id and frees it when it is destroyed.
        g_object_set_data_full(G_OBJECT(widget), "talmora-id", g_strdup(item.id.c_str()), g_free);
        g_signal_connect(widget, "activate", G_CALLBACK(on_item_activate), this);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
      gtk_widget_show(widget);
    }
  }

  // The host asks for the menu at a point of the screen. The click happened in the
  // host's process, so the menu gets a press of our own as its trigger: without one GTK
  // opens it without taking the pointer and the keyboard, and the menu's events then
  // reach widgets that are not realised.
  void popup_menu(int x, int y) {
    GdkWindow* root = gdk_get_default_root_window();
    // The host's coordinates are divided by the scale to get GTK's units: at scale 2, x = 1000
    // becomes 500.
    const int scale = std::max(1, gdk_window_get_scale_factor(root));
    const GdkRectangle at{x / scale, y / scale, 1, 1};
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(root));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    GdkEvent* trigger = nullptr;
    if (pointer) {
      trigger = gdk_event_new(GDK_BUTTON_PRESS);
      // The event owns a reference to its window, and gdk_event_free drops it, so one is added
      // here.
      trigger->button.window = GDK_WINDOW(g_object_ref(root));
      trigger->button.send_event = TRUE;
      trigger->button.time = GDK_CURRENT_TIME;
      trigger->button.button = 3;
      trigger->button.x = trigger->button.x_root = at.x;
      trigger->button.y = trigger->button.y_root = at.y;
      gdk_event_set_device(trigger, pointer);
    }
    // Both anchors are the top left corner, so the menu opens down and to the right from the
    // point; GTK may shift it to fit the screen.
    gtk_menu_popup_at_rect(GTK_MENU(menu_), root, &at, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
    if (trigger) gdk_event_free(trigger);
  }

  void emit_signal(const char* name) {
    if (!bus_) return;
    g_dbus_connection_emit_signal(bus_, nullptr, kItemPath, "org.kde.StatusNotifierItem", name,
                                  nullptr, nullptr);
  }

  static void on_item_activate(GtkMenuItem* widget, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    try {
      const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "talmora-id"));
      if (id && self->options_.on_menu) self->options_.on_menu(id);
    } catch (...) {
      // A failing handler must not reach GTK.
    }
  }

  static void on_watcher_appeared(GDBusConnection* bus, const gchar*, const gchar*, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    // Sent without waiting and without a reply handler, so a refusal by the watcher goes unnoticed
    // here.
    g_dbus_connection_call(bus, kWatcherName, kWatcherPath, kWatcherName,
                           "RegisterStatusNotifierItem",
                           g_variant_new("(s)", self->bus_name_.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr, nullptr);
  }

  // Every invocation must be answered exactly once, so all paths meet at the single reply below.
  // Scroll and SecondaryActivate are accepted without any action. The click handler runs before
  // the reply, so the host's call stays open until it returns.
  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    try {
      const std::string name = method;
      if (name == "Activate") {
        if (self->options_.on_left_click) self->options_.on_left_click();
      } else if (name == "ContextMenu") {
        gint32 x = 0, y = 0;
        g_variant_get(parameters, "(ii)", &x, &y);
        self->popup_menu(x, y);
      }
    } catch (...) {
      // Reported to the caller as success: the host cannot act on our failure.
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  // Reads options_ at the time of the request, so the host gets the values last set. The tooltip
  // text also serves as the title.
  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* property, GError**, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    const std::string name = property;
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(self->options_.id.c_str());
    if (name == "Title") return g_variant_new_string(self->options_.tooltip.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconName") return g_variant_new_string("");
    if (name == "IconPixmap") return pixmap_variant(self->options_.icon);
    if (name == "ToolTip") {
      return g_variant_new("(s@a(iiay)ss)", "", pixmap_variant({}), self->options_.tooltip.c_str(),
                           "");
    }
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    // No object is exported at this path; the menu is drawn by this process when ContextMenu is
    // called.
    if (name == "Menu") return g_variant_new_object_path("/NO_DBUSMENU");
    return nullptr;
  }

  std::shared_ptr<GtkDispatcher> dispatcher_;
  TrayOptions options_;
  GDBusConnection* bus_ = nullptr;
  guint registration_ = 0;
  guint name_owner_ = 0;
  guint watcher_ = 0;
  std::string bus_name_;
  GtkWidget* menu_ = nullptr;
  // Borrowed pointers: the widgets belong to menu_ and live only as long as it does.
  std::map<std::string, GtkWidget*> check_items_;
};

}  // namespace

base::Result<std::unique_ptr<TrayIcon>> create_sni_tray(std::shared_ptr<GtkDispatcher> dispatcher,
                                                        TrayOptions options) {
  if (!options.icon.valid()) return base::error("Imagen del icono no válida.");
  auto tray = std::make_unique<SniTray>(dispatcher, std::move(options));
  // The lambda may refer to the local tray because call() hands back build()'s result, so it has
  // finished by then. If it failed, the tray's destructor goes through the dispatcher again to
  // undo the part that was built.
  auto built = dispatcher->call([&tray]() { return tray->build(); });
  if (!built.ok()) return built.error();
  return std::unique_ptr<TrayIcon>(std::move(tray));
}

}  // namespace talmora::platform::linux_backend
