/*
 * Turns the body of a LanguageTool check reply into a CheckResponse, or into an error that says
 * what was wrong and where. The body is first parsed into a JSON tree, then walked from the root
 * "$" down through matches to their replacements and rules. Each record is described by a table of
 * fields whose readers write straight into the record being filled, while one shared routine walks
 * the table. The first error ends the walk, and the path grows at each level so that the message
 * can name the exact value.
 */
#include "talmora/text/languagetool/lt_reply.hpp"

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "talmora/base/json.hpp"

namespace talmora::text {
namespace {

using base::JsonValue;
using base::Status;

// Reads one field's value found at `where` (a path such as "$.matches[2].rule").
using FieldReader = std::function<Status(const JsonValue&, const std::string& where)>;

// A record's table entry. The readers made below hold a reference to their target, so a Field must
// not outlive the record it fills.
struct Field {
  std::string_view name;
  FieldReader read;
};

// Describes the value actually found, for the "invalid type" message: scalars with their content,
// containers by kind alone.
std::string kind_of(const JsonValue& v) {
  if (v.is_null()) return "null";
  // The first test asks whether the value is a boolean at all, the second which one, so false is
  // described too.
  if (v.as_bool()) return *v.as_bool() ? "boolean `true`" : "boolean `false`";
  if (const auto* n = v.as_number()) {
    switch (n->kind) {
      case base::JsonNumber::Kind::kInteger:
        return "integer `" + std::to_string(n->integer) + "`";
      case base::JsonNumber::Kind::kUnsigned:
        return "integer `" + std::to_string(n->unsigned_value) + "`";
      case base::JsonNumber::Kind::kFloat:
        // The number's own text is preferred because std::to_string prints six decimals: 1.5 would
        // become 1.500000.
        return "floating point `" + (n->text.empty() ? std::to_string(n->floating) : n->text) + "`";
    }
  }
  if (v.as_string()) return "string " + base::json_quote(*v.as_string());
  if (v.as_array()) return "sequence";
  return "map";
}

// A null offset in the first match gives "invalid type: null, expected u64 at
// $.matches[0].offset".
Status wrong_type(const JsonValue& v, std::string_view expected, const std::string& where) {
  return base::error("invalid type: " + kind_of(v) + ", expected " + std::string(expected) +
                     " at " + where);
}

// A record read from an object with its field names as keys, or from an array holding
// its field values in declaration order. `fields` is in declaration order.
Status read_record(const JsonValue& v, const std::string& where, std::string_view record,
                   std::span<const Field> fields) {
  const std::string struct_name = "struct " + std::string(record);
  if (const auto* object = v.as_object()) {
    std::vector<bool> seen(fields.size(), false);
    for (const auto& [key, value] : *object) {
      std::size_t i = 0;
      while (i < fields.size() && fields[i].name != key) ++i;
      if (i == fields.size()) continue;  // unknown key: its value is not looked at
      if (seen[i]) {
        return base::error("duplicate field `" + key + "` in " + struct_name + " at " + where);
      }
      seen[i] = true;
      if (Status s = fields[i].read(value, where + "." + key); !s) return s;
    }
    // Runs only after every key present was read, so a bad value is reported before a missing
    // field; of several missing fields, the first declared is named.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!seen[i]) {
        return base::error("missing field `" + std::string(fields[i].name) + "` in " + struct_name +
                           " at " + where);
      }
    }
    return {};
  }
  const std::string array_name = struct_name + " with " + std::to_string(fields.size()) +
                                 (fields.size() == 1 ? " element" : " elements");
  if (const auto* array = v.as_array()) {
    // The elements present are read before the length is judged: for a Match, [0, "x"] fails on
    // the type of element 1, not on having two elements instead of four.
    const std::size_t n = std::min(array->size(), fields.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (Status s = fields[i].read((*array)[i], where + "[" + std::to_string(i) + "]"); !s) {
        return s;
      }
    }
    if (array->size() < fields.size()) {
      return base::error("invalid length " + std::to_string(array->size()) + ", expected " +
                         array_name + " at " + where);
    }
    if (array->size() > fields.size()) {
      return base::error("trailing content after " + array_name + " at " + where);
    }
    return {};
  }
  return wrong_type(v, struct_name, where);
}

// The returned reader keeps a reference to out, which must stay alive until the reader has run.
FieldReader read_u64(uint64_t& out) {
  return [&out](const JsonValue& v, const std::string& where) -> Status {
    // The JSON reader gives positive whole numbers that fit in 64 bits as unsigned;
    // anything with a minus sign (even -0), a fraction, an exponent or more bits is
    // another kind.
    const auto* n = v.as_number();
    if (!n || n->kind != base::JsonNumber::Kind::kUnsigned) return wrong_type(v, "u64", where);
    out = n->unsigned_value;
    return {};
  };
}

FieldReader read_string(std::string& out) {
  return [&out](const JsonValue& v, const std::string& where) -> Status {
    const auto* s = v.as_string();
    if (!s) return wrong_type(v, "a string", where);
    out = *s;
    return {};
  };
}

template <class T>
using ElementReader = Status (*)(const JsonValue&, const std::string&, T&);

// Reads a list by giving each element its own path. On a failure out keeps the elements read so
// far, so the caller must discard it.
template <class T>
FieldReader read_list(std::vector<T>& out, ElementReader<T> read_element) {
  return [&out, read_element](const JsonValue& v, const std::string& where) -> Status {
    const auto* array = v.as_array();
    if (!array) return wrong_type(v, "a sequence", where);
    out.clear();
    out.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
      // A fresh element each time, so nothing carries over from the previous one.
      T element;
      if (Status s = read_element((*array)[i], where + "[" + std::to_string(i) + "]", element);
          !s) {
        return s;
      }
      out.push_back(std::move(element));
    }
    return {};
  };
}

Status read_replacement(const JsonValue& v, const std::string& where, Replacement& out) {
  const Field fields[] = {{"value", read_string(out.value)}};
  return read_record(v, where, "Replacement", fields);
}

Status read_rule(const JsonValue& v, const std::string& where, Rule& out) {
  const Field fields[] = {{"id", read_string(out.id)}};
  return read_record(v, where, "Rule", fields);
}

// Adapts read_rule to the field reader's signature, so that a record can stand as a field of
// another.
FieldReader read_rule_field(Rule& out) {
  return [&out](const JsonValue& v, const std::string& where) { return read_rule(v, where, out); };
}

Status read_match(const JsonValue& v, const std::string& where, Match& out) {
  // The order matters for the array form: [0, 4, [], ["X"]] is offset 0, length 4, no replacements
  // and rule id X.
  const Field fields[] = {
      {"offset", read_u64(out.offset)},
      {"length", read_u64(out.length)},
      {"replacements", read_list<Replacement>(out.replacements, &read_replacement)},
      {"rule", read_rule_field(out.rule)},
  };
  return read_record(v, where, "Match", fields);
}

}  // namespace

base::Result<CheckResponse> read_check_response(std::string_view body) {
  auto tree = base::parse_json(body);
  if (!tree) {
    // The strict reader refuses empty input, syntax faults, bad escapes, raw control
    // characters, invalid UTF-8 and anything after the value without saying which.
    return base::error("the reply is not one well-formed JSON value");
  }
  CheckResponse response;
  // The root may also be an array: [[]] reads like {"matches": []}, a reply with no matches. The
  // response is local, so a partly filled one is dropped on error.
  const Field fields[] = {{"matches", read_list<Match>(response.matches, &read_match)}};
  if (Status s = read_record(*tree, "$", "CheckResponse", fields); !s) return s.error();
  return response;
}

}  // namespace talmora::text
