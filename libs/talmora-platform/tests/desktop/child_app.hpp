#pragma once
// Runs the text-field stand-in as a child process and reads what it recorded.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_support.hpp"

extern char** environ;

namespace talmora::platform::testing {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// With `as` (a root test only), the field runs as that user and group, through
// setpriv; its folder is then open to everyone.
struct OtherUser {
  std::string user;
  std::string group;
};

class TextFieldApp {
 public:
  // `stall_ms`: the field stops answering for that long once, when its text first
  // passes 40 characters.
  explicit TextFieldApp(const std::string& initial_text = "", int stall_ms = 0,
                        const std::optional<OtherUser>& as = std::nullopt) {
    dir_ = std::filesystem::temp_directory_path() /
           ("talmora-field-" + std::to_string(::getpid()) + "-" + std::to_string(++counter()));
    std::filesystem::create_directories(dir_);
    out_ = dir_ / "field.txt";
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
      if (!as || !std::string_view(*e).starts_with("HOME=")) env_strings.emplace_back(*e);
    }
    env_strings.push_back("FIELD_OUT=" + out_.string());
    if (!initial_text.empty()) env_strings.push_back("FIELD_TEXT=" + initial_text);
    if (stall_ms > 0) env_strings.push_back("FIELD_STALL_MS=" + std::to_string(stall_ms));
    std::vector<std::string> args;
    if (as) {
      std::filesystem::permissions(dir_, std::filesystem::perms::all);
      env_strings.push_back("HOME=" + dir_.string());
      args = {"/usr/bin/setpriv", "--reuid=" + as->user, "--regid=" + as->group, "--clear-groups"};
    }
    args.push_back(TALMORA_TEXT_FIELD_APP);
    args.push_back("talmora-field");
    std::vector<char*> env;
    for (auto& s : env_strings) env.push_back(s.data());
    env.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
  }
  ~TextFieldApp() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TextFieldApp(const TextFieldApp&) = delete;
  TextFieldApp& operator=(const TextFieldApp&) = delete;

  pid_t pid() const { return pid_; }
  bool wait_focused() {
    return eventually([&] { return std::filesystem::exists(out_.string() + ".ready"); });
  }
  std::string text() const { return read_text(out_); }
  std::string keys() const { return read_text(out_.string() + ".keys"); }
  // The field logs a key's press and its release as two events, the text changing with
  // the first: a test that reads the log after a key waits for that key's release.
  bool wait_released(const std::string& key) const {
    return eventually([&] { return keys().find("release " + key + "\n") != std::string::npos; });
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path dir_;
  std::filesystem::path out_;
  pid_t pid_ = -1;
};

}  // namespace talmora::platform::testing
