// The tray icon as a StatusNotifierItem on the session bus. The test plays the
// desktop's StatusNotifierWatcher and host: it receives the registration, reads the
// tooltip and the pixels, clicks the icon and opens the menu.

#include <gio/gio.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "child_app.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::platform {
namespace {

constexpr const char* kWatcherXml = R"XML(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  </interface>
</node>)XML";

// Owns org.kde.StatusNotifierWatcher on a thread with its own main context.
class FakeWatcher {
 public:
  FakeWatcher() {
    thread_ = std::jthread([this] { run(); });
  }
  ~FakeWatcher() {
    while (!loop_.load()) std::this_thread::yield();
    g_main_loop_quit(loop_.load());
  }
  std::string registered() {
    std::lock_guard lock(mutex_);
    return service_;
  }

 private:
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
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    static const GDBusInterfaceVTable vtable = {on_method, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable,
                                      data, nullptr, nullptr);
    g_dbus_node_info_unref(node);
  }

  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeWatcher*>(data);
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

// Reads one property of the item; the caller unrefs the result.
GVariant* item_property(GDBusConnection* bus, const std::string& service, const char* name) {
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

std::string tooltip_text(GDBusConnection* bus, const std::string& service) {
  GVariant* v = item_property(bus, service, "ToolTip");
  if (!v) return "";
  const gchar* title = nullptr;
  g_variant_get_child(v, 2, "&s", &title);
  std::string out = title ? title : "";
  g_variant_unref(v);
  return out;
}

TEST(TrayTest, IconRegistersWithTheWatcherAndAnswersTheHost) {
  TALMORA_REQUIRE_DESKTOP();
  FakeWatcher watcher;
  ASSERT_TRUE(testing::eventually([] {
    return std::system(
               "dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
               "org.freedesktop.DBus.GetNameOwner string:org.kde.StatusNotifierWatcher "
               ">/dev/null 2>&1") == 0;
  }));

  ShellOptions shell_options;
  auto shell = linux_backend::create_gtk_shell(std::move(shell_options));
  ASSERT_TRUE(shell.ok()) << shell.error().message;

  std::mutex mutex;
  std::vector<std::string> chosen;
  std::atomic<int> clicks{0};
  TrayOptions options;
  options.id = "main";
  // 2 x 1 pixels: opaque teal, then half-transparent white.
  options.icon = RgbaImage{2, 1, {15, 122, 112, 255, 255, 255, 255, 128}};
  options.tooltip = "Norquill: cargando…";
  options.menu = {{TrayMenuItem::Kind::kCheck, "pause", "Pausar el atajo", false, true},
                  {TrayMenuItem::Kind::kSeparator, "", "", false, true},
                  {TrayMenuItem::Kind::kPlain, "quit", "Salir", false, true}};
  options.on_menu = [&](const std::string& id) {
    std::lock_guard lock(mutex);
    chosen.push_back(id);
  };
  options.on_left_click = [&] { ++clicks; };
  auto tray = (*shell)->create_tray(options);
  ASSERT_TRUE(tray.ok()) << tray.error().message;

  ASSERT_TRUE(testing::eventually([&] { return !watcher.registered().empty(); }));
  const std::string service = watcher.registered();
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_TRUE(bus);

  EXPECT_EQ(tooltip_text(bus, service), "Norquill: cargando…");
  GVariant* pixmap = item_property(bus, service, "IconPixmap");
  ASSERT_TRUE(pixmap);
  ASSERT_EQ(g_variant_n_children(pixmap), 1u);
  gint32 width = 0, height = 0;
  GVariant* bytes = nullptr;
  g_variant_get_child(pixmap, 0, "(ii@ay)", &width, &height, &bytes);
  gsize size = 0;
  const auto* argb = static_cast<const uint8_t*>(g_variant_get_fixed_array(bytes, &size, 1));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  // ARGB in network order.
  EXPECT_EQ(std::vector<uint8_t>(argb, argb + size),
            (std::vector<uint8_t>{255, 15, 122, 112, 128, 255, 255, 255}));
  g_variant_unref(bytes);
  g_variant_unref(pixmap);

  ASSERT_TRUE((*tray)->set_tooltip("Norquill: escuchando").ok());
  EXPECT_EQ(tooltip_text(bus, service), "Norquill: escuchando");

  // A left click on the icon reaches the click handler; no menu opens.
  GVariant* done = g_dbus_connection_call_sync(
      bus, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
      g_variant_new("(ii)", 10, 10), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  ASSERT_TRUE(done);
  g_variant_unref(done);
  EXPECT_TRUE(testing::eventually([&] { return clicks.load() == 1; }));

  // The menu opens at the pointer; its first item is "Pausar el atajo".
  ASSERT_EQ(std::system("xdotool mousemove 600 400"), 0);
  done = g_dbus_connection_call_sync(
      bus, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu",
      g_variant_new("(ii)", 600, 400), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  ASSERT_TRUE(done);
  g_variant_unref(done);
  base::system_clock().sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(std::system("xdotool mousemove 630 412 click 1"), 0);
  EXPECT_TRUE(testing::eventually([&] {
    std::lock_guard lock(mutex);
    return chosen == std::vector<std::string>{"pause"};
  }));
  EXPECT_TRUE((*tray)->is_checked("pause").value());
  g_object_unref(bus);
}

}  // namespace
}  // namespace talmora::platform
