#pragma once
// Opening the desktop's sound settings for open_microphone_settings: the settings
// program of the running desktop, found in PATH and started as a child of ours (it
// ends with the program). Desktops without a known settings program get nothing.
//
// Threads: open() may be called from any thread.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/app_paths.hpp"
#include "talmora/base/child_process.hpp"

namespace talmora::desktop::commands {

// The program and arguments that open the sound settings of a desktop named as in
// XDG_CURRENT_DESKTOP (a colon-separated list, e.g. "ubuntu:GNOME"); none for a
// desktop without a known settings page.
std::optional<std::vector<std::string>> sound_settings_command(std::string_view desktops);

// The first executable file named `program` in the folders of a PATH value; relative
// folders are skipped.
std::optional<std::filesystem::path> find_in_path(std::string_view program,
                                                  std::string_view path_value);

class SoundSettingsOpener {
 public:
  explicit SoundSettingsOpener(base::EnvLookup env = base::process_env) : env_(std::move(env)) {}

  // Starts the settings program when one is known and installed; failures are dropped.
  void open();

 private:
  base::EnvLookup env_;
  std::mutex mutex_;
  std::vector<base::ChildProcess> children_;
};

}  // namespace talmora::desktop::commands
