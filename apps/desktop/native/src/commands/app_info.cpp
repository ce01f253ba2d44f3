/*
 * Builds two fixed JSON answers for the pages: the product name with its version, and the table of
 * voice commands.
 */
#include "talmora/desktop/commands/app_info.hpp"

namespace talmora::desktop::commands {

base::JsonValue app_info_json(std::string_view version) {
  return base::JsonObject{{"name", kProductName}, {"version", version}};
}

base::JsonValue voice_commands_json() {
  base::JsonArray rows;
  // Rows keep the order of kVoiceCommands, so reordering that table reorders what the page
  // receives.
  for (const auto& entry : kVoiceCommands) {
    rows.push_back(base::JsonObject{{"group", entry.group},
                                    {"say", entry.say},
                                    {"writes", entry.writes},
                                    {"effect", entry.effect}});
  }
  return rows;
}

}  // namespace talmora::desktop::commands
