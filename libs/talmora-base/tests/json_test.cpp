/*
 * Pins down the JSON reader and writer: what text is accepted, how deep it may nest, how repeated
 * keys are reported, and the exact bytes written. Most tests are tables or literal comparisons, so
 * a change in formatting or strictness shows up as a failing row.
 */
#include "talmora/base/json.hpp"

#include <gtest/gtest.h>

namespace talmora::base {
namespace {

TEST(Json, StrictReading) {
  struct Case {
    std::string text;
    bool valid;
  };
  // The byte C3 opens a two-byte UTF-8 character, but a quote follows it, so the string is
  // malformed. A form feed is not among JSON's four white-space characters.
  const Case cases[] = {
      {"{}", true},
      {" \t\r\n{\"a\": [1, 2.5, -3, true, null]}\n\r\t ", true},
      {"{} x", false},           // trailing text
      {"{}{}", false},           // two values
      {"{\"a\":1,}", false},     // trailing comma
      {"{\"a\":\"\xC3\"}", false},  // invalid UTF-8
      {"", false},
      {"\xEF\xBB\xBF{}", false},  // a byte-order mark is not JSON white space
      {"{}\f", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_json(c.text).has_value(), c.valid) << c.text;
}

TEST(Json, DeepNestingIsRefusedNotACrash) {
  // Replies from the network are parsed before anything else is checked; a small
  // body of brackets must not exhaust the stack of whoever holds or drops the tree.
  auto nested = [](std::size_t depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
  };
  struct Case {
    std::string text;
    bool valid;
  };
  // The limit itself is allowed and one level more is refused. The last row opens two levels per
  // repeat, so it nests two million deep.
  const Case cases[] = {
      {nested(kMaxJsonDepth, "[", "", "]"), true},
      {nested(kMaxJsonDepth, "{\"a\":", "1", "}"), true},
      {nested(kMaxJsonDepth + 1, "[", "", "]"), false},
      {nested(kMaxJsonDepth + 1, "{\"a\":", "1", "}"), false},
      {nested(1'000'000, "[", "", "]"), false},
      {nested(1'000'000, "[{\"a\":", "1", "}]"), false},
  };
  // Prints only the start and the size on failure, as the longest text is about 8 MB.
  for (const auto& c : cases) {
    EXPECT_EQ(parse_json(c.text).has_value(), c.valid)
        << c.text.substr(0, 12) << " " << c.text.size();
  }
}

TEST(Json, KeepsRepeatedKeysForRecordReaders) {
  auto v = parse_json(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(v);
  const JsonObject& obj = *v->as_object();
  EXPECT_EQ(obj.size(), 3u);
  EXPECT_TRUE(json_lookup(obj, "a").repeated);
  // A repeated key gives a null value just as an absent one does; only the repeated flag tells
  // them apart.
  EXPECT_EQ(json_lookup(obj, "a").value, nullptr);
  EXPECT_EQ(json_lookup(obj, "b").value->as_int64(), 2);
  EXPECT_EQ(json_lookup(obj, "c").value, nullptr);
  EXPECT_FALSE(json_lookup(obj, "c").repeated);
}

TEST(Json, PrettyFormIsByteExact) {
  JsonValue v(JsonObject{
      {"flag", true},
      {"list", JsonArray{"uno", "dos"}},
      {"empty", JsonArray{}},
      {"nested", JsonObject{{"n", 5}}},
      {"text", "comillas \" barra \\ \b\t\n\f\r \x01\x1f ñ \u2028"},
  });
  // Members keep their insertion order, an empty array stays on one line and no newline ends the
  // text. Control characters are escaped, while ñ and U+2028 are written as they are.
  EXPECT_EQ(write_json_pretty(v),
            "{\n"
            "  \"flag\": true,\n"
            "  \"list\": [\n"
            "    \"uno\",\n"
            "    \"dos\"\n"
            "  ],\n"
            "  \"empty\": [],\n"
            "  \"nested\": {\n"
            "    \"n\": 5\n"
            "  },\n"
            "  \"text\": \"comillas \\\" barra \\\\ \\b\\t\\n\\f\\r \\u0001\\u001f ñ \u2028\"\n"
            "}");
  // The first 34 characters end just after the list's comma.
  EXPECT_EQ(write_json_compact(v).substr(0, 34), "{\"flag\":true,\"list\":[\"uno\",\"dos\"],");
}

TEST(Json, RoundTripOfNumbersAndStrings) {
  // The first number is 2^64-1, which neither a signed 64-bit integer nor a double holds exactly;
  // the second is -2^63. The escapes d83d and de00 are a surrogate pair that must join into the
  // single character U+1F600.
  auto v = parse_json(R"([18446744073709551615, -9223372036854775808, 0.25, "\u00f1\ud83d\ude00"])");
  ASSERT_TRUE(v);
  EXPECT_EQ(write_json_compact(*v), "[18446744073709551615,-9223372036854775808,0.25,\"ñ😀\"]");
}

}  // namespace
}  // namespace talmora::base
