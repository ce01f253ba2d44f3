// The tray icon as a StatusNotifierItem on the session bus. The test plays the
// desktop's StatusNotifierWatcher and host: it receives the registration, reads the
// tooltip and the pixels, clicks the icon and opens the menu.

#include <gio/gio.h>

#include <atomic>
#include <mutex>

#include "child_app.hpp"
#include "talmora/platform/linux/linux_backend.hpp"
#include "tray_watcher.hpp"

namespace talmora::platform {
namespace {

using testing::FakeTrayWatcher;
using testing::tray_item_property;
using testing::tray_tooltip_text;

TEST(TrayTest, IconRegistersWithTheWatcherAndAnswersTheHost) {
  TALMORA_REQUIRE_DESKTOP();
  FakeTrayWatcher watcher;
  ASSERT_TRUE(testing::eventually(FakeTrayWatcher::name_owned));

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

  EXPECT_EQ(tray_tooltip_text(bus, service), "Norquill: cargando…");
  GVariant* pixmap = tray_item_property(bus, service, "IconPixmap");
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
  EXPECT_EQ(tray_tooltip_text(bus, service), "Norquill: escuchando");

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
