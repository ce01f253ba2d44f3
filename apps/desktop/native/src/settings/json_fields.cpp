/*
 * Converts parsed JSON values without coercion, so a number is not taken for a boolean. The
 * accessors give a pointer that is null for another type, and a mismatch becomes an error naming
 * the type found.
 */
#include "json_fields.hpp"

#include "talmora/base/unicode.hpp"

namespace talmora::desktop::detail {

std::string json_type_name(const base::JsonValue& value) {
  if (value.is_null()) return "null";
  // Tests the pointer and not the value, so `false` is also named a boolean.
  if (value.as_bool()) return "a boolean";
  if (value.as_number()) return "a number";
  if (value.as_string()) return "a string";
  if (value.as_array()) return "an array";
  return "an object";
}

base::Result<bool> bool_from_json(const base::JsonValue& value) {
  if (const bool* b = value.as_bool()) return *b;
  return base::error("expected a boolean, found " + json_type_name(value));
}

base::Result<std::string> string_from_json(const base::JsonValue& value) {
  if (const std::string* s = value.as_string()) return *s;
  return base::error("expected a string, found " + json_type_name(value));
}

// One wrong element refuses the whole list: ["a", 2] gives "expected a string at index 1, found a
// number". An empty array gives an empty list.
base::Result<std::vector<std::string>> string_list_from_json(const base::JsonValue& value) {
  const base::JsonArray* array = value.as_array();
  if (!array) return base::error("expected an array of strings, found " + json_type_name(value));
  std::vector<std::string> out;
  out.reserve(array->size());
  for (std::size_t i = 0; i < array->size(); ++i) {
    const std::string* s = (*array)[i].as_string();
    if (!s) {
      return base::error("expected a string at index " + std::to_string(i) + ", found " +
                         json_type_name((*array)[i]));
    }
    out.push_back(*s);
  }
  return out;
}

std::optional<base::JsonValue> parse_json_file_text(std::string_view text) {
  if (!base::is_valid_utf8(text)) return std::nullopt;
  return base::parse_json(text);
}

}  // namespace talmora::desktop::detail
