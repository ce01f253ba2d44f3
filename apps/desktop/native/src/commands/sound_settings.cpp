/*
 * Opens the desktop's own sound settings on systems that describe themselves through environment
 * variables. The desktop name picks a command, the command's program is searched for in PATH, and
 * the program is started as a child process that the opener keeps until it has ended. If any of
 * these steps fails, nothing is opened and no error is reported.
 */
#include "talmora/desktop/commands/sound_settings.hpp"

#include <unistd.h>

#include "talmora/base/unicode.hpp"

namespace talmora::desktop::commands {

// Tries the colon-separated names in order, ignoring case. "ubuntu:GNOME" first gives "ubuntu",
// which is unknown, then "gnome", which gives gnome-control-center with the argument "sound".
std::optional<std::vector<std::string>> sound_settings_command(std::string_view desktops) {
  struct Known {
    std::string_view desktop;
    std::vector<std::string> command;
  };
  static const Known kKnown[] = {
      {"gnome", {"gnome-control-center", "sound"}},
      {"unity", {"gnome-control-center", "sound"}},
      {"kde", {"systemsettings", "kcm_pulseaudio"}},
      {"xfce", {"pavucontrol"}},
      {"mate", {"mate-volume-control"}},
      {"cinnamon", {"cinnamon-settings", "sound"}},
  };
  std::string_view rest = desktops;
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string name = base::to_lower(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    for (const auto& known : kKnown) {
      if (name == known.desktop) return known.command;
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> find_in_path(std::string_view program,
                                                  std::string_view path_value) {
  // A name with a slash is refused: joining an absolute one to a folder would drop the folder.
  if (program.empty() || program.find('/') != std::string_view::npos) return std::nullopt;
  std::string_view rest = path_value;
  while (true) {
    const auto colon = rest.find(':');
    const std::filesystem::path folder(rest.substr(0, colon));
    // Empty and relative entries are skipped, so the working directory never decides which program
    // runs.
    if (folder.is_absolute()) {
      const auto candidate = folder / program;
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate, ec) &&
          ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest = rest.substr(colon + 1);
  }
}

void SoundSettingsOpener::open() {
  const auto command = sound_settings_command(env_("XDG_CURRENT_DESKTOP").value_or(""));
  if (!command) return;
  const auto program = find_in_path(command->front(), env_("PATH").value_or(""));
  if (!program) return;
  auto child = base::ChildProcess::start(
      {*program, std::vector<std::string>(command->begin() + 1, command->end()), {}});
  if (!child.ok()) return;
  std::lock_guard lock(mutex_);
  // Let go of settings windows that were closed meanwhile.
  std::erase_if(children_, [](base::ChildProcess& c) {
    auto ended = c.try_wait();
    return !ended.ok() || ended.value().has_value();
  });
  children_.push_back(std::move(child.value()));
}

}  // namespace talmora::desktop::commands
