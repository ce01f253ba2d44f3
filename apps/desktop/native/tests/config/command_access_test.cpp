// Who may call what: the resolved plugin table, the program's own commands and the
// events per window, and the refusals around them.

#include "talmora/desktop/config/command_access.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace talmora::desktop::config {
namespace {

// The vectors are compared element by element, so the labels must stand in the order in which the
// resolved table lists them.
const std::vector<std::string> kAll = {"bubble", "main", "review"};
const std::vector<std::string> kMain = {"main"};

// Builds the origin from the window's own label, so a refusal here comes from the permissions and
// not from the origin check, which has its own test.
bool allowed(const CommandAccessTable& table, const std::string& window,
             const std::string& command) {
  const std::string origin = "app://" + window;
  return check_command(table, {command, window, window, origin}).ok();
}

// Each permission touches exactly one command, either allowing or denying it, and its identifier
// starts with the matching prefix.
TEST(CommandAccessTest, ManifestsFollowTheNamingRuleWithDialogAsTheException) {
  const auto manifests = permission_manifests();
  ASSERT_EQ(manifests.size(), 12u);
  std::size_t allow = 0, deny = 0;
  for (const auto& [name, manifest] : manifests) {
    for (const auto& [id, permission] : manifest.permissions) {
      EXPECT_EQ(id, permission.identifier);
      if (id.starts_with("allow-")) {
        ++allow;
        EXPECT_EQ(permission.allowed.size(), 1u) << name << ":" << id;
        EXPECT_TRUE(permission.denied.empty());
      } else {
        ++deny;
        EXPECT_TRUE(id.starts_with("deny-")) << id;
        EXPECT_EQ(permission.denied.size(), 1u);
        EXPECT_TRUE(permission.allowed.empty());
      }
      // The dialog manifest is left out because three of its identifiers allow the same command
      // "message", so their names do not match it.
      if (name != "dialog") {
        // allow-set-size allows set_size: the identifier is the command, dashed.
        std::string command =
            (id.starts_with("allow-") ? permission.allowed : permission.denied)[0];
        std::replace(command.begin(), command.end(), '_', '-');
        // Cuts at the first dash only: "deny-set-size" leaves "set-size", which equals set_size
        // with its underscores replaced.
        EXPECT_EQ(id.substr(id.find('-') + 1), command);
      }
    }
    for (const auto& member : manifest.default_set) {
      // The default set of core names permissions of other manifests. Cutting at the last colon
      // keeps a prefix with its own colon whole, as in core:window:allow-nothing, which gives
      // core:window.
      if (name == "core") {
        EXPECT_TRUE(manifests.count(member.substr(0, member.rfind(':')))) << member;
      } else {
        EXPECT_TRUE(manifest.permissions.count(member)) << name << " " << member;
      }
    }
  }
  // Allows and denies are equal in number, as expected when each command has one of both.
  EXPECT_EQ(allow, 174u);
  EXPECT_EQ(deny, 174u);
  const auto& dialog = manifests.at("dialog");
  // The three dialog boxes share one command, so granting any one of them opens "message" as a
  // whole.
  for (const char* box : {"allow-ask", "allow-confirm", "allow-message"}) {
    EXPECT_EQ(dialog.permissions.at(box).allowed, std::vector<std::string>{"message"});
  }
}

TEST(CommandAccessTest, ResolvedTableGivesTheFloatingWindowsOnlyTheEventCommands) {
  const auto table = build_command_access();
  // The table holds granted commands alone, so a command missing from it is refused without
  // needing a deny.
  EXPECT_EQ(table.allowed.size(), 94u);
  EXPECT_TRUE(table.denied.empty());
  std::map<std::string, std::size_t> per_plugin;
  for (const auto& [key, entries] : table.allowed) {
    ASSERT_EQ(entries.size(), 1u) << key;
    EXPECT_TRUE(entries[0].local);
    EXPECT_TRUE(entries[0].webviews.empty());
    // Listening and its undoing are the two commands that all three windows get; the other event
    // commands, such as emit, stay with the main window.
    const bool event = key == "plugin:event|listen" || key == "plugin:event|unlisten";
    EXPECT_EQ(entries[0].windows, event ? kAll : kMain) << key;
    ++per_plugin[split_plugin_command(key)->plugin];
  }
  // These counts add up to the 94 entries checked above. A plugin without any granted command,
  // such as the updater, does not appear.
  const std::map<std::string, std::size_t> expected = {
      {"app", 8},  {"dialog", 2},    {"event", 4}, {"image", 5},   {"menu", 22},
      {"path", 8}, {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 28}};
  EXPECT_EQ(per_plugin, expected);
}

TEST(CommandAccessTest, EachWindowMayCallWhatItsPageUses) {
  const auto table = build_command_access();
  struct Case {
    std::string command;
    bool main, bubble, review;
  };
  // Besides real commands, the rows include the incomplete names "plugin:event" and "plugin:",
  // which must be refused and not taken for commands of the program.
  const std::vector<Case> cases = {
      // plugin commands the page uses
      {"plugin:event|listen", true, true, true},
      {"plugin:event|unlisten", true, true, true},
      {"plugin:dialog|open", true, false, false},
      {"plugin:dialog|save", true, false, false},
      // granted with the core default sets, to the main window only
      {"plugin:window|inner_size", true, false, false},
      {"plugin:event|emit", true, false, false},
      {"plugin:app|version", true, false, false},
      // never granted
      {"plugin:dialog|message", false, false, false},
      {"plugin:window|set_size", false, false, false},
      {"plugin:window|show", false, false, false},
      {"plugin:window|close", false, false, false},
      {"plugin:app|exit", false, false, false},
      {"plugin:updater|check", false, false, false},
      {"plugin:webview|create_webview_window", false, false, false},
      {"plugin:shell|open", false, false, false},
      {"plugin:event", false, false, false},
      {"plugin:", false, false, false},
      // the program's own commands: the bubble follows the pause, the review window nothing
      {"get_settings", true, false, false},
      {"dictation_paused", true, true, false},
      {"save_dictionary", true, false, false},
      {"arm_text", true, false, false},
      {"start_recording", true, false, false},
      {"voice_withdraw", true, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(allowed(table, "main", c.command), c.main) << "main " << c.command;
    EXPECT_EQ(allowed(table, "bubble", c.command), c.bubble) << "bubble " << c.command;
    EXPECT_EQ(allowed(table, "review", c.command), c.review) << "review " << c.command;
    // A label that no grant names gets nothing, not even the event commands shared by the other
    // windows.
    EXPECT_FALSE(allowed(table, "other", c.command)) << "other " << c.command;
  }
}

TEST(CommandAccessTest, OnlyTheWindowsOwnPageMayCall) {
  const auto table = build_command_access();
  for (const char* origin :
       {"app://bubble", "http://localhost:1420", "", "app://main.evil", "https://main"}) {
    EXPECT_FALSE(check_command(table, {"get_settings", "main", "main", origin}).ok()) << origin;
    EXPECT_FALSE(check_command(table, {"plugin:event|listen", "main", "main", origin}).ok());
  }
  // Here the origin does match the window, so the refusal comes from the grants, and the message
  // names both the command and the window.
  auto refused = check_command(table, {"plugin:dialog|open", "bubble", "bubble", "app://bubble"});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            "El comando plugin:dialog|open no está permitido en la ventana bubble.");
}

// Being allowed to call listen is not enough to receive an event: each window also has its own
// list of event names.
TEST(CommandAccessTest, EventsPerWindow) {
  const auto table = build_command_access();
  EXPECT_TRUE(event_allowed(table, "main", "grabacion"));
  EXPECT_TRUE(event_allowed(table, "bubble", "dictation"));
  EXPECT_FALSE(event_allowed(table, "bubble", "review"));
  EXPECT_FALSE(event_allowed(table, "bubble", "grabacion"));
  EXPECT_TRUE(event_allowed(table, "review", "review"));
  EXPECT_FALSE(event_allowed(table, "review", "dictation"));
  EXPECT_FALSE(event_allowed(table, "other", "dictation"));
}

TEST(CommandAccessTest, CapabilityErrorsAreReported) {
  // In order: not an object, a permission its manifest lacks, an unknown manifest, windows given
  // as a string instead of a list, and a missing "commands" key. An unknown name is thus an error
  // and is not skipped.
  const char* bad[] = {
      "[]",
      R"({"grants":[{"windows":["main"],"permissions":["core:window:allow-nothing"]}],"commands":{},"events":{}})",
      R"({"grants":[{"windows":["main"],"permissions":["nope:default"]}],"commands":{},"events":{}})",
      R"({"grants":[{"windows":"main","permissions":[]}],"commands":{},"events":{}})",
      R"({"grants":[],"events":{}})",
  };
  for (const char* json : bad) {
    EXPECT_FALSE(resolve_capability(json, permission_manifests()).ok()) << json;
  }
  // The "*" pattern lets the invented label "x" match, and one grant both allows the window
  // commands through the default set and denies title.
  auto deny = resolve_capability(
      R"({"grants":[{"windows":["*"],"permissions":["core:default","core:window:deny-title"]}],"commands":{},"events":{}})",
      permission_manifests());
  ASSERT_TRUE(deny.ok());
  // A deny wins over the allow of the same command; patterns match other labels too.
  EXPECT_FALSE(check_command(*deny, {"plugin:window|title", "x", "x", "app://x"}).ok());
  // The same window may still call theme, so the deny removes its own command and leaves the rest
  // of the default set in force.
  EXPECT_TRUE(check_command(*deny, {"plugin:window|theme", "x", "x", "app://x"}).ok());
}

}  // namespace
}  // namespace talmora::desktop::config
