#pragma once
// The norquill program of this build under the desktop tests' X session, with what the
// tests around it share: the program with data folders of its own, the service stand-in
// program started as scripts/run starts it, the program's processes and its windows.

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/desktop_support.hpp"
#include "spawned_program.hpp"

extern char** environ;

namespace talmora::desktop::test_support {

namespace fs = std::filesystem;
using platform::testing::command_output;
using platform::testing::eventually;
using platform::testing::window_geometry;

// Calls a method of the tray icon that takes a position (Activate, ContextMenu).
inline void call_item(GDBusConnection* bus, const std::string& service, const char* method) {
  GVariant* done = g_dbus_connection_call_sync(
      bus, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method,
      g_variant_new("(ii)", 600, 400), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (done) g_variant_unref(done);
}

// The program's own processes started from it, read from /proc.
inline std::set<pid_t> children_of(pid_t pid) {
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
inline bool process_gone(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return true;
  const auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

// The program built here (or `program`, e.g. norquill-standin), with its own data
// folders under `home`. By default the service is a closed loopback port: every request
// fails at once.
class Norquill : public SpawnedProgram {
 public:
  // Its standard error goes to `errors` when one is given.
  explicit Norquill(const fs::path& home, const std::string& service_url = "http://127.0.0.1:9/v1/",
                    const fs::path& errors = {},
                    const std::string& program = TALMORA_NORQUILL_PROGRAM)
      : SpawnedProgram({program}, program_environment(home, service_url), errors) {}
};

// A fresh `home` for the program with an account of its own (cuenta.json, readable by
// its owner only, as scripts/run writes it); answers the account's token.
inline std::string fresh_home_with_account(const fs::path& home) {
  fs::remove_all(home);
  const fs::path account = home / "config" / "com.norquill.app";
  fs::create_directories(account);
  const std::string token = "prueba-" + std::to_string(::getpid());
  std::ofstream(account / "cuenta.json")
      << R"({"usuario": "prueba@norquill.example", "token": ")" << token << "\"}\n";
  fs::permissions(account / "cuenta.json", fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace);
  return token;
}

// tools/service-standin as a child: it answers every dictation with `text` to the
// holder of `token`, and prints its API base first.
class ServiceStandin {
 public:
  ServiceStandin(const std::string& text, const std::string& token) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = TALMORA_SERVICE_STANDIN_PROGRAM;
    std::string texto = "--texto", token_flag = "--token", text_arg = text, token_arg = token;
    char* argv[] = {program.data(),    texto.data(),     text_arg.data(),
                    token_flag.data(), token_arg.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (FILE* in = ::fdopen(out[0], "r")) {
      char line[256] = {};
      if (std::fgets(line, sizeof line, in)) api_base_ = line;
      std::fclose(in);
    } else {
      ::close(out[0]);
    }
    api_base_.erase(api_base_.find_last_not_of('\n') + 1);
  }
  ~ServiceStandin() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  ServiceStandin(const ServiceStandin&) = delete;
  ServiceStandin& operator=(const ServiceStandin&) = delete;

  const std::string& api_base() const { return api_base_; }

 private:
  pid_t pid_ = -1;
  std::string api_base_;
};

// The bubble: the visible 420 × 76 window of the program; empty when it is not shown.
inline std::string bubble_window() {
  std::istringstream ids(command_output("xdotool search --onlyvisible --name '^Norquill$'"));
  for (std::string id; std::getline(ids, id);) {
    auto g = window_geometry(id);
    if (g["WIDTH"] == 420 && g["HEIGHT"] == 76) return id;
  }
  return "";
}

inline std::string one_line(std::string s) {
  s.erase(s.find_last_not_of('\n') + 1);
  return s;
}

// The whole screen as `name`.png in the build folder, or in a folder under it.
inline void screenshot(const std::string& name) {
  const fs::path file = fs::path(TALMORA_SHOT_DIR) / (name + ".png");
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  (void)std::system(("import -window root '" + file.string() + "'").c_str());
}

}  // namespace talmora::desktop::test_support
