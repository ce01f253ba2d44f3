#pragma once
// A JSON tree that keeps object members in order and keeps repeated keys, so that
// record readers can refuse a repeated known key; a strict reader (one value, then
// only blank, tab, LF or CR); and the writers of the program's files: the two-space
// pretty form and the compact form, byte for byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace talmora::base {

struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonMember = std::pair<std::string, JsonValue>;
using JsonObject = std::vector<JsonMember>;

struct JsonNumber {
  enum class Kind { kInteger, kUnsigned, kFloat } kind = Kind::kInteger;
  int64_t integer = 0;
  uint64_t unsigned_value = 0;
  double floating = 0;
  std::string text;  // as written in the source, when read

  bool operator==(const JsonNumber& o) const;
};

struct JsonValue {
  using Storage =
      std::variant<std::nullptr_t, bool, JsonNumber, std::string, JsonArray, JsonObject>;
  Storage v;

  JsonValue() : v(nullptr) {}
  JsonValue(std::nullptr_t) : v(nullptr) {}
  JsonValue(bool b) : v(b) {}
  JsonValue(int i) : v(make_int(i)) {}
  JsonValue(int64_t i) : v(make_int(i)) {}
  JsonValue(uint64_t u);
  JsonValue(double d);
  JsonValue(const char* s) : v(std::string(s)) {}
  JsonValue(std::string s) : v(std::move(s)) {}
  JsonValue(std::string_view s) : v(std::string(s)) {}
  JsonValue(JsonArray a) : v(std::move(a)) {}
  JsonValue(JsonObject o) : v(std::move(o)) {}

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(v); }
  const bool* as_bool() const { return std::get_if<bool>(&v); }
  const JsonNumber* as_number() const { return std::get_if<JsonNumber>(&v); }
  const std::string* as_string() const { return std::get_if<std::string>(&v); }
  const JsonArray* as_array() const { return std::get_if<JsonArray>(&v); }
  const JsonObject* as_object() const { return std::get_if<JsonObject>(&v); }
  // The integer value when the number is a whole number that fits in int64.
  std::optional<int64_t> as_int64() const;
  std::optional<uint64_t> as_uint64() const;
  std::optional<double> as_double() const;

  bool operator==(const JsonValue& o) const { return v == o.v; }

 private:
  static JsonNumber make_int(int64_t i) {
    JsonNumber n;
    n.integer = i;
    return n;
  }
};

// Arrays and objects nested deeper than this are refused: the tree is walked and
// destroyed recursively, and a short text of brackets must not overflow the stack.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Parses exactly one JSON value followed only by JSON white space. Invalid UTF-8,
// syntax errors, trailing text and nesting deeper than kMaxJsonDepth give nothing.
std::optional<JsonValue> parse_json(std::string_view text);

// Looks a key up in an object that may repeat keys.
struct JsonLookup {
  const JsonValue* value = nullptr;  // the value when the key occurs exactly once
  bool repeated = false;             // the key occurs more than once
};
JsonLookup json_lookup(const JsonObject& object, std::string_view key);

// The pretty form: two-space indent, "key": value, empty containers as [] and {},
// no line break at the end. Strings escape only '"', '\\' and controls below U+0020.
std::string write_json_pretty(const JsonValue& value);
// The compact form: no white space at all.
std::string write_json_compact(const JsonValue& value);
// A JSON string literal with the escapes above.
std::string json_quote(std::string_view text);

}  // namespace talmora::base
