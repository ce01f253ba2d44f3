#pragma once
// Strict reading of the program's JSON records: a known key may occur once, with the
// JSON type of its field; unknown keys are skipped. Errors describe the mismatch, so
// that the shell can quote them when a command's arguments are refused.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/base/result.hpp"

namespace talmora::desktop::detail {

// "null", "a boolean", "a number", "a string", "an array" or "an object".
std::string json_type_name(const base::JsonValue& value);

base::Result<bool> bool_from_json(const base::JsonValue& value);
base::Result<std::string> string_from_json(const base::JsonValue& value);
base::Result<std::vector<std::string>> string_list_from_json(const base::JsonValue& value);

// The value of `key` converted by `convert`; nothing when the key is missing; an error
// when the key is repeated or the conversion refuses the value.
template <class T, class Convert>
base::Result<std::optional<T>> read_field(const base::JsonObject& object, std::string_view key,
                                          Convert convert) {
  base::JsonLookup found = base::json_lookup(object, key);
  if (found.repeated) return base::error("duplicate field `" + std::string(key) + "`");
  if (!found.value) return std::optional<T>{};
  base::Result<T> converted = convert(*found.value);
  if (!converted) return base::error(converted.error().message + " for `" + std::string(key) + "`");
  return std::optional<T>(std::move(converted).value());
}

// The text of a file as one JSON value: nothing when it is not UTF-8 or not exactly
// one JSON value followed by white space.
std::optional<base::JsonValue> parse_json_file_text(std::string_view text);

}  // namespace talmora::desktop::detail
