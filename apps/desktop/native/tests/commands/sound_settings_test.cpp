/*
 * Checks which command opens the sound settings for a desktop name, and how a program is looked up
 * in a PATH-like string. The lookup test builds two real folders, one with a plain file and one
 * with an executable of the same name.
 */
#include "talmora/desktop/commands/sound_settings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace talmora::desktop::commands {
namespace {

namespace fs = std::filesystem;

TEST(SoundSettings, KnownDesktopsOnly) {
  using Command = std::optional<std::vector<std::string>>;
  EXPECT_EQ(sound_settings_command("ubuntu:GNOME"), (Command{{"gnome-control-center", "sound"}}));
  EXPECT_EQ(sound_settings_command("XFCE"), (Command{{"pavucontrol"}}));
  EXPECT_EQ(sound_settings_command(""), std::nullopt);
  // "GNOMEX" only begins like a known name, so the entries between the colons have to match whole.
  EXPECT_EQ(sound_settings_command("GNOMEX:sway"), std::nullopt);
}

TEST(SoundSettings, ProgramsAreFoundOnlyAsExecutablesInAbsoluteFolders) {
  const fs::path root = fs::temp_directory_path() / ("talmora-path-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "plain");
  fs::create_directories(root / "bin");
  std::ofstream(root / "plain" / "pavucontrol") << "#!/bin/sh\n";
  std::ofstream(root / "bin" / "pavucontrol") << "#!/bin/sh\n";
  // This permission alone makes the second folder's file a match and the first one's not.
  fs::permissions(root / "bin" / "pavucontrol", fs::perms::owner_all);
  const std::string path = "relative:" + (root / "plain").string() + ":" + (root / "bin").string();

  EXPECT_EQ(find_in_path("pavucontrol", path), root / "bin" / "pavucontrol");
  EXPECT_EQ(find_in_path("pavucontrol", (root / "plain").string()), std::nullopt);
  // From "plain" this name would reach a real executable, and it is still not found.
  EXPECT_EQ(find_in_path("../bin/pavucontrol", (root / "plain").string()), std::nullopt);
  EXPECT_EQ(find_in_path("pavucontrol", ""), std::nullopt);
  fs::remove_all(root);
}

}  // namespace
}  // namespace talmora::desktop::commands
