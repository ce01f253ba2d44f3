/*
 * Parses JSON text into a value tree and writes such trees back as text. Parsing feeds nlohmann's
 * SAX events to a builder with a stack of open containers, so repeated keys and member order
 * survive and nesting stays bounded. Numbers keep the kind they were read as, and the accessors
 * give nothing where an integer conversion would change the value. One recursive routine writes
 * both the pretty and the compact form.
 */
#include "talmora/base/json.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace talmora::base {

bool JsonNumber::operator==(const JsonNumber& o) const {
  // Kinds must match first, so integer 1 and unsigned 1 are unequal. For floats only the double
  // counts, not the kept text: 1.0 equals 1.00, and NaN differs from itself.
  if (kind != o.kind) return false;
  switch (kind) {
    case Kind::kInteger:
      return integer == o.integer;
    case Kind::kUnsigned:
      return unsigned_value == o.unsigned_value;
    case Kind::kFloat:
      return floating == o.floating;
  }
  return false;
}

JsonValue::JsonValue(uint64_t u) {
  JsonNumber n;
  n.kind = JsonNumber::Kind::kUnsigned;
  n.unsigned_value = u;
  v = n;
}

JsonValue::JsonValue(double d) {
  JsonNumber n;
  n.kind = JsonNumber::Kind::kFloat;
  n.floating = d;
  v = n;
}

std::optional<int64_t> JsonValue::as_int64() const {
  const JsonNumber* n = as_number();
  if (!n) return std::nullopt;
  switch (n->kind) {
    case JsonNumber::Kind::kInteger:
      return n->integer;
    case JsonNumber::Kind::kUnsigned:
      // 9223372036854775807 still fits and converts; one more gives nothing instead of wrapping to
      // a negative number.
      if (n->unsigned_value <= static_cast<uint64_t>(INT64_MAX))
        return static_cast<int64_t>(n->unsigned_value);
      return std::nullopt;
    // A float is refused even when it is whole, so 3.0 gives nothing.
    case JsonNumber::Kind::kFloat:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<uint64_t> JsonValue::as_uint64() const {
  const JsonNumber* n = as_number();
  if (!n) return std::nullopt;
  if (n->kind == JsonNumber::Kind::kUnsigned) return n->unsigned_value;
  // Without the sign test, -1 would turn into 18446744073709551615.
  if (n->kind == JsonNumber::Kind::kInteger && n->integer >= 0)
    return static_cast<uint64_t>(n->integer);
  return std::nullopt;
}

std::optional<double> JsonValue::as_double() const {
  const JsonNumber* n = as_number();
  if (!n) return std::nullopt;
  switch (n->kind) {
    case JsonNumber::Kind::kInteger:
      // Above 2^53 the result may be rounded: 9007199254740993 becomes 9007199254740992.
      return static_cast<double>(n->integer);
    case JsonNumber::Kind::kUnsigned:
      return static_cast<double>(n->unsigned_value);
    case JsonNumber::Kind::kFloat:
      return n->floating;
  }
  return std::nullopt;
}

namespace {

// Builds our tree from nlohmann's SAX events, keeping repeated keys.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return put(JsonValue(nullptr)); }
  bool boolean(bool b) override { return put(JsonValue(b)); }
  bool number_integer(number_integer_t i) override {
    return put(JsonValue(static_cast<int64_t>(i)));
  }
  bool number_unsigned(number_unsigned_t u) override {
    return put(JsonValue(static_cast<uint64_t>(u)));
  }
  bool number_float(number_float_t d, const string_t& s) override {
    JsonValue v(static_cast<double>(d));
    // Keeps the number as spelled in the source next to the double. write_number formats from the
    // double and does not use this text.
    std::get<JsonNumber>(v.v).text = s;
    return put(std::move(v));
  }
  bool string(string_t& s) override { return put(JsonValue(std::move(s))); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override {
    // Tested before the push, so at most kMaxJsonDepth containers are open at once. Returning
    // false makes the parser stop, and parse_json then gives nothing.
    if (stack_.size() >= kMaxJsonDepth) return false;
    stack_.push_back(Frame{JsonValue(JsonObject{}), {}});
    return true;
  }
  bool key(string_t& k) override {
    // The key waits in its object's frame until the value is complete. A nested object has its own
    // frame, so its keys cannot overwrite this one.
    stack_.back().pending_key = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override {
    if (stack_.size() >= kMaxJsonDepth) return false;
    stack_.push_back(Frame{JsonValue(JsonArray{}), {}});
    return true;
  }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    failed_ = true;
    return false;
  }

  std::optional<JsonValue> take() {
    if (failed_ || !root_) return std::nullopt;
    return std::move(root_);
  }

 private:
  struct Frame {
    JsonValue value;
    std::string pending_key;
  };

  bool put(JsonValue v) {
    // With no container open, the value is the whole document.
    if (stack_.empty()) {
      root_ = std::move(v);
      return true;
    }
    Frame& top = stack_.back();
    if (auto* obj = std::get_if<JsonObject>(&top.value.v)) {
      // Appending instead of replacing is what keeps repeated keys, in source order.
      obj->emplace_back(std::move(top.pending_key), std::move(v));
    } else {
      std::get<JsonArray>(top.value.v).push_back(std::move(v));
    }
    return true;
  }

  bool close() {
    // The finished container must be moved out before the pop destroys its frame. By then the
    // parent is on top, so put() attaches it there, or makes it the root.
    JsonValue done = std::move(stack_.back().value);
    stack_.pop_back();
    return put(std::move(done));
  }

  std::vector<Frame> stack_;
  std::optional<JsonValue> root_;
  bool failed_ = false;
};

void write_number(std::string& out, const JsonNumber& n) {
  char buf[64];
  switch (n.kind) {
    case JsonNumber::Kind::kInteger: {
      auto r = std::to_chars(buf, buf + sizeof buf, n.integer);
      out.append(buf, r.ptr);
      return;
    }
    case JsonNumber::Kind::kUnsigned: {
      auto r = std::to_chars(buf, buf + sizeof buf, n.unsigned_value);
      out.append(buf, r.ptr);
      return;
    }
    case JsonNumber::Kind::kFloat: {
      // JSON has no spelling for infinity or NaN.
      if (!std::isfinite(n.floating)) {
        out += "null";
        return;
      }
      // Without a precision, to_chars gives the shortest text that reads back as the same double,
      // which fits well within the buffer.
      auto r = std::to_chars(buf, buf + sizeof buf, n.floating);
      std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
      out += s;
      // 3.0 comes out as "3" and needs the suffix to be read back as a float; "1e+20" already
      // shows its kind and stays as it is.
      if (s.find_first_of(".eE") == std::string_view::npos) out += ".0";
      return;
    }
  }
}

void write_value(std::string& out, const JsonValue& v, int indent, bool pretty) {
  auto newline = [&](int level) {
    if (!pretty) return;
    out += '\n';
    out.append(static_cast<std::size_t>(level) * 2, ' ');
  };
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          out += "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out += x ? "true" : "false";
        } else if constexpr (std::is_same_v<T, JsonNumber>) {
          write_number(out, x);
        } else if constexpr (std::is_same_v<T, std::string>) {
          out += json_quote(x);
        } else if constexpr (std::is_same_v<T, JsonArray>) {
          if (x.empty()) {
            out += "[]";
            return;
          }
          out += '[';
          for (std::size_t i = 0; i < x.size(); ++i) {
            if (i) out += ',';
            newline(indent + 1);
            write_value(out, x[i], indent + 1, pretty);
          }
          // Goes back to the container's own level, so the closing bracket lines up with the line
          // that opened it.
          newline(indent);
          out += ']';
        } else {
          if (x.empty()) {
            out += "{}";
            return;
          }
          out += '{';
          for (std::size_t i = 0; i < x.size(); ++i) {
            if (i) out += ',';
            newline(indent + 1);
            out += json_quote(x[i].first);
            out += pretty ? ": " : ":";
            write_value(out, x[i].second, indent + 1, pretty);
          }
          newline(indent);
          out += '}';
        }
      },
      v.v);
}

}  // namespace

std::optional<JsonValue> parse_json(std::string_view text) {
  // nlohmann skips a leading byte-order mark; JSON text does not allow one.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  TreeBuilder builder;
  // The last two arguments make the parser reject text after the first value and treat comments as
  // errors.
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                      nlohmann::json::input_format_t::json, true, false);
  if (!ok) return std::nullopt;
  return builder.take();
}

JsonLookup json_lookup(const JsonObject& object, std::string_view key) {
  JsonLookup found;
  for (const auto& [k, v] : object) {
    if (k != key) continue;
    // A second match clears the pointer, so no caller can take one of the values by chance:
    // looking up "a" in {"a":1,"a":2} gives null with repeated set. A found pointer refers into
    // the object and is valid only while the object lives unchanged.
    if (found.value) {
      found.value = nullptr;
      found.repeated = true;
      return found;
    }
    found.value = &v;
  }
  return found;
}

std::string json_quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char ch : text) {
    // Where char is signed, bytes of UTF-8 sequences would be negative and pass the control
    // character test below.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::string write_json_pretty(const JsonValue& value) {
  std::string out;
  write_value(out, value, 0, true);
  return out;
}

std::string write_json_compact(const JsonValue& value) {
  std::string out;
  write_value(out, value, 0, false);
  return out;
}

}  // namespace talmora::base
