/*
 * Converts dictionary entries and templates between JSON arrays and vectors. Reading goes through
 * shared helpers: parse_list turns text into a JsonValue, list_from_json walks the array, and a
 * converter per type checks each object. The *_from_json functions keep a message that says what
 * is wrong and where, while the parse_* functions reduce a failure to nullopt. Reading is all or
 * nothing: one bad element rejects the whole list instead of giving a shortened one that a later
 * save could write back.
 */
#include "talmora/desktop/settings/user_records.hpp"

#include <string>

#include "json_fields.hpp"

namespace talmora::desktop {

using base::JsonArray;
using base::JsonObject;
using base::JsonValue;
using detail::read_field;
using detail::string_from_json;
using text::Template;
using text::UserEntry;

namespace {

// Separates three outcomes: the field's own error, an error for an absent field, and the string.
// The test is on the optional, so an empty string counts as present.
base::Result<std::string> required_string(const JsonObject& object, std::string_view key) {
  auto field = read_field<std::string>(object, key, string_from_json);
  if (!field) return field.error();
  if (!*field) return base::error("missing field `" + std::string(key) + "`");
  return std::move(**field);
}

// spoken may be absent and then reads as an empty string; written must be there.
base::Result<UserEntry> user_entry_from_json(const JsonValue& value) {
  const JsonObject* object = value.as_object();
  if (!object) return base::error("expected an object, found " + detail::json_type_name(value));
  auto spoken = read_field<std::string>(*object, "spoken", string_from_json);
  if (!spoken) return spoken.error();
  auto written = required_string(*object, "written");
  if (!written) return written.error();
  return UserEntry{spoken->value_or(std::string()), std::move(written).value()};
}

base::Result<Template> template_from_json(const JsonValue& value) {
  const JsonObject* object = value.as_object();
  if (!object) return base::error("expected an object, found " + detail::json_type_name(value));
  auto name = required_string(*object, "name");
  if (!name) return name.error();
  auto body = required_string(*object, "text");
  if (!body) return body.error();
  return Template{std::move(name).value(), std::move(body).value()};
}

// The first failing element ends the walk, and its position is counted from zero: a second entry
// without written gives "missing field `written` at index 1".
template <class T, class Convert>
base::Result<std::vector<T>> list_from_json(const JsonValue& value, Convert convert) {
  const JsonArray* array = value.as_array();
  if (!array) return base::error("expected an array, found " + detail::json_type_name(value));
  std::vector<T> out;
  out.reserve(array->size());
  for (std::size_t i = 0; i < array->size(); ++i) {
    base::Result<T> element = convert((*array)[i]);
    if (!element) {
      return base::error(element.error().message + " at index " + std::to_string(i));
    }
    out.push_back(std::move(element).value());
  }
  return out;
}

// Text that is not JSON and JSON of the wrong shape both give nullopt, while an empty array gives
// an empty list, so callers can tell a bad file from an empty one.
template <class T>
std::optional<std::vector<T>> parse_list(
    std::string_view text, base::Result<std::vector<T>> (*from_json)(const JsonValue&)) {
  std::optional<JsonValue> json = detail::parse_json_file_text(text);
  if (!json) return std::nullopt;
  base::Result<std::vector<T>> list = from_json(*json);
  if (!list) return std::nullopt;
  return std::move(list).value();
}

}  // namespace

JsonValue user_entries_to_json(const std::vector<UserEntry>& entries) {
  JsonArray array;
  array.reserve(entries.size());
  for (const UserEntry& e : entries) {
    // spoken is written even when it is empty, so a saved entry has both keys that
    // user_entry_from_json looks up.
    array.emplace_back(JsonObject{{"spoken", e.spoken}, {"written", e.written}});
  }
  return array;
}

JsonValue templates_to_json(const std::vector<Template>& templates) {
  JsonArray array;
  array.reserve(templates.size());
  for (const Template& t : templates) {
    array.emplace_back(JsonObject{{"name", t.name}, {"text", t.text}});
  }
  return array;
}

base::Result<std::vector<UserEntry>> user_entries_from_json(const JsonValue& value) {
  return list_from_json<UserEntry>(value, user_entry_from_json);
}

base::Result<std::vector<Template>> templates_from_json(const JsonValue& value) {
  return list_from_json<Template>(value, template_from_json);
}

std::optional<std::vector<UserEntry>> parse_user_entries(std::string_view text) {
  return parse_list<UserEntry>(text, user_entries_from_json);
}

std::optional<std::vector<Template>> parse_templates(std::string_view text) {
  return parse_list<Template>(text, templates_from_json);
}

}  // namespace talmora::desktop
