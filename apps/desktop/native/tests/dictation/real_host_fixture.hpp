#pragma once
// What the tests of the real DictationHost on the desktop session share: the session's
// PulseAudio server (skip without it), the dictation flags put back, a throw-away data
// folder, the "dictation" recorder and a sim shell with its "main" window in the App.
// The host is stopped before the folder goes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "desktop_support.hpp"
#include "dictation_fixture.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/dictation_host.hpp"
#include "talmora/platform/sim/sim_shell.hpp"

namespace talmora::desktop::test_support {

inline int sh(const std::string& command) {
  return std::system(command.c_str());
}

class RealHostTest : public ::testing::Test {
 protected:
  // The data folder is named after `folder_prefix` and this process.
  explicit RealHostTest(std::string folder_prefix) : folder_prefix_(std::move(folder_prefix)) {}

  void SetUp() override {
    TALMORA_REQUIRE_DESKTOP();
    if (sh("pactl info > /dev/null 2>&1") != 0) {
      GTEST_SKIP() << "the PulseAudio server of the desktop session is not running";
    }
    reset_dictation_flags();
    dir_ = std::filesystem::temp_directory_path() /
           (folder_prefix_ + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "data");
    app_.paths.data_dir = dir_ / "data";
    app_.events = &recorder_;
    app_.shell = &shell_;
    platform::WindowOptions main;
    main.label = "main";
    ASSERT_TRUE(shell_.create_window(main).ok());
  }
  void TearDown() override {
    host_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // Waits (real time) until the n-th event of this kind has been recorded.
  bool wait_event(std::string_view kind, size_t n, std::chrono::seconds limit) {
    return platform::testing::eventually([&] { return count_kind(recorder_.events(), kind) >= n; },
                                         limit);
  }

  std::string folder_prefix_;
  std::filesystem::path dir_;
  DictationEventRecorder recorder_;
  platform::sim::SimShell shell_{{}};
  App app_;
  std::unique_ptr<DictationHost> host_;
};

}  // namespace talmora::desktop::test_support
