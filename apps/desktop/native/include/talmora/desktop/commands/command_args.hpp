#pragma once
// Reading a command's arguments by key, with the shell's two error texts: a required
// key that is missing, and a value whose JSON form does not fit the argument's type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/base/result.hpp"
#include "talmora/desktop/settings/settings_record.hpp"
#include "talmora/text/pipeline/user_data.hpp"

namespace talmora::desktop::commands {

// "command <name> missing required key <key>"
std::string missing_key_text(std::string_view command, std::string_view key);
// "invalid args `<key>` for command `<name>`: <description>"
std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view description);
// "Command <name> not found"
std::string command_not_found_text(std::string_view command);

// How a JSON value is named in a mismatch description: "null", "boolean `true`",
// "integer `-1`", "floating point `2.5`", "string \"x\"", "sequence", "map".
std::string describe_json_value(const base::JsonValue& value);

// Reads the arguments of one command. Each read gives the value or the call's error
// text; the first failing key ends the call.
class CommandArgs {
 public:
  // `args` must outlive the reader. A value that is not an object has no keys.
  CommandArgs(std::string_view command, const base::JsonValue& args)
      : command_(command), args_(args) {}

  base::Result<std::string> text(std::string_view key) const;
  base::Result<bool> flag(std::string_view key) const;
  // A missing key or null is none; else a non-negative whole number written as one.
  base::Result<std::optional<uint32_t>> count(std::string_view key) const;
  // A missing key or null is none.
  base::Result<std::optional<std::string>> optional_text(std::string_view key) const;
  base::Result<std::vector<std::string>> texts(std::string_view key) const;
  base::Result<Specialty> specialty(std::string_view key) const;
  base::Result<std::vector<text::Template>> templates(std::string_view key) const;
  base::Result<std::vector<text::UserEntry>> entries(std::string_view key) const;

 private:
  // The value of a key; nothing when it is missing.
  const base::JsonValue* find(std::string_view key) const;
  base::Error missing(std::string_view key) const;
  base::Error invalid(std::string_view key, std::string_view description) const;
  base::Result<const base::JsonValue*> required(std::string_view key) const;

  std::string command_;
  const base::JsonValue& args_;
};

}  // namespace talmora::desktop::commands
