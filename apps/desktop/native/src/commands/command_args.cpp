/*
 * Reads typed arguments out of a command's JSON object and words the errors for those that are
 * missing or wrong. Each typed reader looks its key up through find or required, checks the JSON
 * kind and returns either the value or an error naming the command and the key. Required readers
 * treat an explicit null as a value of the wrong type, while the optional ones, count and
 * optional_text, treat it like an absent key.
 */
#include "talmora/desktop/commands/command_args.hpp"

#include <limits>

#include "talmora/desktop/settings/user_records.hpp"

namespace talmora::desktop::commands {

std::string missing_key_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

// With key "count" and command "x", a wrong value reads: invalid args `count` for command `x`:
// invalid value: integer `-1`, expected a non-negative integer.
std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view description) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(description);
}

std::string command_not_found_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

namespace {

std::string number_text(const base::JsonNumber& number) {
  // The number's own text is preferred when present, so the message repeats it as it was given
  // instead of a reformatted value.
  if (!number.text.empty()) return number.text;
  switch (number.kind) {
    case base::JsonNumber::Kind::kInteger:
      return std::to_string(number.integer);
    case base::JsonNumber::Kind::kUnsigned:
      return std::to_string(number.unsigned_value);
    case base::JsonNumber::Kind::kFloat:
      break;
  }
  return base::write_json_compact(base::JsonValue(number.floating));
}

std::string invalid_type(const base::JsonValue& value, std::string_view expected) {
  return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected);
}

}  // namespace

// Scalars are described with their value, such as integer `5` or boolean `true`. Arrays and
// objects are named by kind only, which keeps messages short whatever their size.
std::string describe_json_value(const base::JsonValue& value) {
  if (value.is_null()) return "null";
  if (const bool* b = value.as_bool())
    return std::string("boolean `") + (*b ? "true" : "false") + "`";
  if (const auto* number = value.as_number()) {
    const char* kind =
        number->kind == base::JsonNumber::Kind::kFloat ? "floating point" : "integer";
    return std::string(kind) + " `" + number_text(*number) + "`";
  }
  if (const auto* s = value.as_string()) return "string " + base::json_quote(*s);
  if (value.as_array()) return "sequence";
  // Every other kind has been ruled out above, so an object is what remains.
  return "map";
}

const base::JsonValue* CommandArgs::find(std::string_view key) const {
  const auto* object = args_.as_object();
  // Arguments that are not an object hold no keys, so required readers report their key as
  // missing.
  if (!object) return nullptr;
  // A repeated key counts with its last value, as the page's own JSON reading would.
  const base::JsonValue* found = nullptr;
  for (const auto& [name, value] : *object) {
    if (name == key) found = &value;
  }
  return found;
}

base::Error CommandArgs::missing(std::string_view key) const {
  return base::error(missing_key_text(command_, key));
}

base::Error CommandArgs::invalid(std::string_view key, std::string_view description) const {
  return base::error(invalid_args_text(command_, key, description));
}

// The pointer refers into args_, so it must not be used after this object is gone. It is never
// null in a successful result.
base::Result<const base::JsonValue*> CommandArgs::required(std::string_view key) const {
  const base::JsonValue* value = find(key);
  if (!value) return missing(key);
  return value;
}

// Absence is reported before type: a missing key gives the missing-key text, and a null or a
// number gives an invalid-type text.
base::Result<std::string> CommandArgs::text(std::string_view key) const {
  auto value = required(key);
  if (!value.ok()) return value.error();
  if (const auto* s = (*value)->as_string()) return *s;
  return invalid(key, invalid_type(**value, "a string"));
}

base::Result<bool> CommandArgs::flag(std::string_view key) const {
  auto value = required(key);
  if (!value.ok()) return value.error();
  if (const bool* b = (*value)->as_bool()) return *b;
  return invalid(key, invalid_type(**value, "a boolean"));
}

base::Result<std::optional<uint32_t>> CommandArgs::count(std::string_view key) const {
  const base::JsonValue* value = find(key);
  // An empty optional inside a successful result means that no count was given, which differs from
  // a count of 0.
  if (!value || value->is_null()) return std::optional<uint32_t>{};
  constexpr std::string_view expected = "a non-negative integer";
  const auto* number = value->as_number();
  // The test is on the number's kind, not its value, so a number held as floating point is refused
  // even if it is whole.
  if (!number || number->kind == base::JsonNumber::Kind::kFloat) {
    return invalid(key, invalid_type(*value, expected));
  }
  const auto whole = value->as_int64();
  // The range is checked on the 64-bit value before narrowing: 4294967295 is accepted, while
  // 4294967296 would wrap to 0 in the cast and is refused here.
  if (!whole || *whole < 0 || *whole > std::numeric_limits<uint32_t>::max()) {
    return invalid(key, "invalid value: " + describe_json_value(*value) + ", expected " +
                            std::string(expected));
  }
  return std::optional<uint32_t>(static_cast<uint32_t>(*whole));
}

base::Result<std::optional<std::string>> CommandArgs::optional_text(std::string_view key) const {
  const base::JsonValue* value = find(key);
  // An empty string is not absent; it comes back as a present, empty text.
  if (!value || value->is_null()) return std::optional<std::string>{};
  if (const auto* s = value->as_string()) return std::optional<std::string>(*s);
  return invalid(key, invalid_type(*value, "a string"));
}

base::Result<std::vector<std::string>> CommandArgs::texts(std::string_view key) const {
  auto value = required(key);
  if (!value.ok()) return value.error();
  const auto* array = (*value)->as_array();
  if (!array) return invalid(key, invalid_type(**value, "a sequence"));
  std::vector<std::string> out;
  out.reserve(array->size());
  for (const auto& element : *array) {
    const auto* s = element.as_string();
    // One element of the wrong type fails the whole list, so callers never get a partial one. The
    // error names the list's key and describes the element, but not its position. An empty array
    // is accepted.
    if (!s) return invalid(key, invalid_type(element, "a string"));
    out.push_back(*s);
  }
  return out;
}

base::Result<Specialty> CommandArgs::specialty(std::string_view key) const {
  auto value = required(key);
  if (!value.ok()) return value.error();
  auto read = specialty_from_json(**value);
  // The reader's own message becomes the description, so the page sees both which argument failed
  // and why. templates and entries wrap their errors in the same way.
  if (!read.ok()) return invalid(key, read.error().message);
  return read.value();
}

base::Result<std::vector<text::Template>> CommandArgs::templates(std::string_view key) const {
  auto value = required(key);
  if (!value.ok()) return value.error();
  auto read = templates_from_json(**value);
  if (!read.ok()) return invalid(key, read.error().message);
  // The list is moved out of the local result, which saves copying the templates.
  return std::move(read.value());
}

base::Result<std::vector<text::UserEntry>> CommandArgs::entries(std::string_view key) const {
  auto value = required(key);
  if (!value.ok()) return value.error();
  auto read = user_entries_from_json(**value);
  if (!read.ok()) return invalid(key, read.error().message);
  return std::move(read.value());
}

}  // namespace talmora::desktop::commands
