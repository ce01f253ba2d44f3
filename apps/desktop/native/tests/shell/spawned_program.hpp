#pragma once
// A program of the desktop tests started as a child with its own environment (and its
// standard error in a file when one is given); killed and reaped if it still runs when
// the test lets go of it. And what the tests of the norquill program start it with.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop_support.hpp"

extern char** environ;

namespace talmora::desktop::test_support {

// The test's own environment, with the program's data and configuration folders under
// `home` and the service at `service_url`.
inline std::vector<std::string> program_environment(const std::filesystem::path& home,
                                                    const std::string& service_url) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back("XDG_DATA_HOME=" + (home / "data").string());
  env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  env.push_back("TALMORA_SERVICE_URL=" + service_url);
  return env;
}

// The X id of the visible "main" window, waited for up to 30 s; empty when none shows.
// The bubble and the review overlay carry the same title, but the window manager does
// not manage them (override-redirect).
inline std::string main_window_id() {
  std::string window;
  platform::testing::eventually(
      [&] {
        window = platform::testing::command_output(
            "for w in $(xdotool search --onlyvisible --name '^Norquill$'); do "
            "xwininfo -id $w | grep -q 'Override Redirect State: no' && echo $w && break; done");
        return !window.empty();
      },
      std::chrono::seconds(30));
  window.erase(window.find_last_not_of('\n') + 1);
  return window;
}

class SpawnedProgram {
 public:
  SpawnedProgram(std::vector<std::string> argv, std::vector<std::string> env,
                 const std::filesystem::path& errors = {}) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errors.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~SpawnedProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      (void)wait(std::chrono::seconds(5));
    }
  }
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status once the program has ended within the limit.
  std::optional<int> wait(std::chrono::milliseconds limit) {
    std::optional<int> code;
    platform::testing::eventually(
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

}  // namespace talmora::desktop::test_support
