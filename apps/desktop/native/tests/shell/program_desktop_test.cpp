// The norquill program in the test's X session: it shows "main" inside the work
// area, registers its tray icon with the test's watcher (which also plays the host),
// reports the engine ready on the icon, hands a second start over to itself and ends
// from the tray's "Salir" with no child left behind.

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "desktop/desktop_support.hpp"

extern char** environ;

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using platform::testing::eventually;

constexpr const char* kWatcherXml = R"XML(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  </interface>
</node>)XML";

// Owns org.kde.StatusNotifierWatcher on a thread with its own main context and says
// that a host is there.
class Watcher {
 public:
  Watcher() {
    thread_ = std::jthread([this] { run(); });
  }
  ~Watcher() {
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
    auto* self = static_cast<Watcher*>(data);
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

std::string tooltip_text(GDBusConnection* bus, const std::string& service) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, service.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.kde.StatusNotifierItem", "ToolTip"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (!reply) return "";
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  const gchar* title = nullptr;
  g_variant_get_child(value, 2, "&s", &title);
  std::string out = title ? title : "";
  g_variant_unref(value);
  g_variant_unref(reply);
  return out;
}

void call_item(GDBusConnection* bus, const std::string& service, const char* method) {
  GVariant* done = g_dbus_connection_call_sync(
      bus, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method,
      g_variant_new("(ii)", 600, 400), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (done) g_variant_unref(done);
}

std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    ::pclose(pipe);
  }
  return out;
}

// The program's own processes started from it, read from /proc.
std::set<pid_t> children_of(pid_t pid) {
  std::set<pid_t> children;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "children");
    pid_t child = 0;
    while (in >> child) children.insert(child);
  }
  return children;
}

// Ended: no such process, or one that only waits to be reaped.
bool process_gone(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return true;
  const auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

class Norquill {
 public:
  explicit Norquill(const fs::path& home) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
    env_strings.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env_strings.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    // A closed loopback port: every request to the service fails at once.
    env_strings.push_back("TALMORA_SERVICE_URL=http://127.0.0.1:9/v1/");
    std::vector<char*> env;
    for (auto& s : env_strings) env.push_back(s.data());
    env.push_back(nullptr);
    std::string program = TALMORA_NORQUILL_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, env.data()) != 0) pid_ = -1;
  }
  ~Norquill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      (void)wait(std::chrono::seconds(5));
    }
  }
  pid_t pid() const { return pid_; }
  // The exit status once the program has ended within the limit.
  std::optional<int> wait(std::chrono::milliseconds limit) {
    std::optional<int> code;
    eventually(
        [&] {
          int status = 0;
          if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) return false;
          code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          pid_ = -1;
          return true;
        },
        limit);
    return code;
  }

 private:
  pid_t pid_ = -1;
};

TEST(NorquillProgram, StartsShowsMainRegistersTheTrayHandsOverAndQuitsFromTheTray) {
  TALMORA_REQUIRE_DESKTOP();
  const fs::path home = fs::temp_directory_path() / ("norquill-run-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  Watcher watcher;
  ASSERT_TRUE(eventually([] {
    return std::system(
               "dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
               "org.freedesktop.DBus.GetNameOwner string:org.kde.StatusNotifierWatcher "
               ">/dev/null 2>&1") == 0;
  }));

  Norquill program(home);
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(eventually([&] { return !watcher.registered().empty(); }, std::chrono::seconds(60)))
      << "the tray icon never registered";
  const std::string service = watcher.registered();
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_TRUE(bus);
  EXPECT_TRUE(eventually([&] {
    return tooltip_text(bus, service) == "Norquill: listo (Ctrl + Windows)";
  })) << "the engine never reported ready";

  // "main" is shown inside the 1280 × 800 screen (no panels under openbox).
  std::string window;
  ASSERT_TRUE(eventually(
      [&] {
        window = command_output("xdotool search --onlyvisible --name '^Norquill$' | head -n1");
        return !window.empty();
      },
      std::chrono::seconds(30)));
  window.erase(window.find_last_not_of('\n') + 1);
  const std::string geometry = command_output("xdotool getwindowgeometry --shell " + window);
  std::map<std::string, int> g;
  std::istringstream lines(geometry);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  }
  EXPECT_GE(g["X"], 0);
  EXPECT_GE(g["Y"], 0);
  EXPECT_LE(g["X"] + g["WIDTH"], 1280);
  EXPECT_LE(g["Y"] + g["HEIGHT"], 800);
  EXPECT_EQ(g["WIDTH"], 1100);

  // A second start while "main" is minimised brings it back and ends with 0.
  ASSERT_EQ(std::system(("xdotool windowminimize --sync " + window).c_str()), 0);
  ASSERT_TRUE(eventually(
      [&] { return command_output("xdotool search --onlyvisible --name '^Norquill$'").empty(); }));
  {
    Norquill second(home);
    EXPECT_EQ(second.wait(std::chrono::seconds(30)), 0);
  }
  EXPECT_TRUE(eventually(
      [&] { return !command_output("xdotool search --onlyvisible --name '^Norquill$'").empty(); }));

  // "Salir" from the icon's menu (the last item) ends the program and its children.
  const std::set<pid_t> children = children_of(program.pid());
  ASSERT_EQ(std::system("xdotool mousemove 600 400"), 0);
  call_item(bus, service, "ContextMenu");
  base::system_clock().sleep_for(std::chrono::milliseconds(700));
  ASSERT_EQ(std::system("xdotool key Up Return"), 0);
  EXPECT_EQ(program.wait(std::chrono::seconds(30)), 0);
  // The web view's helper processes end as soon as their connection to it closes.
  for (pid_t child : children) {
    const std::string name = command_output("cat /proc/" + std::to_string(child) + "/comm 2>/dev/null");
    EXPECT_TRUE(eventually([&] { return process_gone(child); }, std::chrono::seconds(10)))
        << "child " << child << " (" << name << ") outlived the program";
  }
  g_object_unref(bus);
  fs::remove_all(home);
}

}  // namespace
}  // namespace talmora::desktop
