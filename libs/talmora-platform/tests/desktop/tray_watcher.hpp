#pragma once
// The desktop's StatusNotifierWatcher, played by a desktop test: it owns the name on
// the session bus (on a thread with its own main context), says that a host is
// present, and keeps the last item that registered. Also reads an item's properties.

#include <gio/gio.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace talmora::platform::testing {

class FakeTrayWatcher {
 public:
  FakeTrayWatcher() {
    thread_ = std::jthread([this] { run(); });
  }
  ~FakeTrayWatcher() {
    while (!loop_.load()) std::this_thread::yield();
    g_main_loop_quit(loop_.load());
  }
  FakeTrayWatcher(const FakeTrayWatcher&) = delete;
  FakeTrayWatcher& operator=(const FakeTrayWatcher&) = delete;

  // True once the bus answers for the watcher's name.
  static bool name_owned() {
    return std::system(
               "dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
               "org.freedesktop.DBus.GetNameOwner string:org.kde.StatusNotifierWatcher "
               ">/dev/null 2>&1") == 0;
  }
  // The bus name of the last item that registered; empty before.
  std::string registered() {
    std::lock_guard lock(mutex_);
    return service_;
  }

 private:
  static constexpr const char* kXml = R"XML(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  </interface>
</node>)XML";

  void run() {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    const guint owner =
        g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher",
                       G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, nullptr, nullptr, this, nullptr);
    loop_ = loop;
    g_main_loop_run(loop);
    g_bus_unown_name(owner);
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_loop_unref(loop);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  static void on_bus(GDBusConnection* bus, const gchar*, gpointer data) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
    static const GDBusInterfaceVTable vtable = {on_method, on_property, nullptr, {}};
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable,
                                      data, nullptr, nullptr);
    g_dbus_node_info_unref(node);
  }

  static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar*, GError**, gpointer) {
    return g_variant_new_boolean(TRUE);
  }

  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeTrayWatcher*>(data);
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    {
      std::lock_guard lock(self->mutex_);
      self->service_ = service ? service : "";
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  std::mutex mutex_;
  std::string service_;
  std::atomic<GMainLoop*> loop_{nullptr};
  std::jthread thread_;
};

// One property of a registered item; the caller unrefs the result. Null on failure.
inline GVariant* tray_item_property(GDBusConnection* bus, const std::string& service,
                                    const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, service.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (!reply) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

// The title of the item's tooltip; empty on failure.
inline std::string tray_tooltip_text(GDBusConnection* bus, const std::string& service) {
  GVariant* v = tray_item_property(bus, service, "ToolTip");
  if (!v) return "";
  const gchar* title = nullptr;
  g_variant_get_child(v, 2, "&s", &title);
  std::string out = title ? title : "";
  g_variant_unref(v);
  return out;
}

}  // namespace talmora::platform::testing
