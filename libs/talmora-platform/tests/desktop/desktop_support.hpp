#pragma once
// Shared by the desktop tests: they run only inside the X session that
// scripts/test.d/desktop.sh starts, and skip cleanly anywhere else.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "talmora/base/clock.hpp"

#define TALMORA_REQUIRE_DESKTOP()                                             \
  do {                                                                        \
    if (!std::getenv("DISPLAY") || !std::getenv("TALMORA_DESKTOP_SESSION")) { \
      GTEST_SKIP() << "needs the X session of scripts/test.d/desktop.sh";     \
    }                                                                         \
  } while (0)

namespace talmora::platform::testing {

// Something a test waits for, set from another thread.
template <class T>
class Mailbox {
 public:
  void put(T value) {
    {
      std::lock_guard lock(mutex_);
      value_ = std::move(value);
    }
    cv_.notify_all();
  }
  // Waits until pred(value) holds; answers the last value seen.
  std::optional<T> wait(const std::function<bool(const T&)>& pred,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    base::system_clock().wait_for(lock, cv_, limit,
                                  [&] { return value_.has_value() && pred(*value_); });
    return value_;
  }
  template <class F>
  void update(F&& f) {
    {
      std::lock_guard lock(mutex_);
      f(value_);
    }
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<T> value_;
};

// Polls a condition on the real clock until it holds or the limit passes.
inline bool eventually(const std::function<bool()>& check,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto& clock = base::system_clock();
  const auto deadline = clock.now() + limit;
  while (clock.now() < deadline) {
    if (check()) return true;
    clock.sleep_for(std::chrono::milliseconds(50));
  }
  return check();
}

// What a shell command prints on its standard output.
inline std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 256> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    ::pclose(pipe);
  }
  return out;
}

// An X window's geometry as xdotool gives it: X, Y, WIDTH, HEIGHT (and WINDOW, SCREEN);
// empty when the window is not found.
inline std::map<std::string, int> window_geometry(const std::string& window) {
  std::map<std::string, int> g;
  std::istringstream lines(command_output("xdotool getwindowgeometry --shell " + window));
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  }
  return g;
}

// The colour of one screen pixel as "r,g,b", read from the root window (ImageMagick).
inline std::string screen_pixel(int x, int y) {
  const std::string command = "import -window root -crop 1x1+" + std::to_string(x) + "+" +
                              std::to_string(y) + " -depth 8 txt:- | tail -n 1";
  std::array<char, 256> line{};
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  while (fgets(line.data(), line.size(), pipe)) out += line.data();
  ::pclose(pipe);
  // "0,0: (255,0,0)  #FF0000  red"
  const auto open = out.find('(');
  const auto close = out.find(')', open);
  return open == std::string::npos || close == std::string::npos
             ? out
             : out.substr(open + 1, close - open - 1);
}

}  // namespace talmora::platform::testing
