/*
 * Checks how a LanguageTool reply in JSON is read into a CheckResponse by read_check_response. One
 * table holds bodies that must be read, with the exact result; the other holds bodies that must be
 * refused, with a piece of the error message. Reading is all or nothing: one bad match, or broken
 * JSON inside a value that would be skipped, refuses the reply. Offsets are plain numbers at this
 * stage, as there is no text to hold them against.
 */
#include "talmora/text/languagetool/lt_reply.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace talmora::text {
namespace {

// The one result that several bodies must lead to, whether written as objects, with escapes, as
// bare arrays or as a mix, so the rows show that the notation makes no difference.
Match que_match() {
  return Match{3, 3, {Replacement{"qué"}}, Rule{"QUE_TILDE1"}};
}

struct AcceptedCase {
  const char* name;
  std::string body;
  // In the rows the outer braces are the response and the next ones its list of matches; a bare {}
  // is a response with no matches.
  CheckResponse expected;
};

// Shows a failing row by its name; GoogleTest would otherwise dump the struct's bytes.
void PrintTo(const AcceptedCase& c, std::ostream* os) {
  *os << c.name;
}

class AcceptedReply : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedReply, ReadsOnlyTheFieldsWeUse) {
  auto read = read_check_response(GetParam().body);
  // Must be an ASSERT: the next line dereferences the result, which holds no value after a failed
  // read.
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(*read, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    LtReply, AcceptedReply,
    testing::Values(
        AcceptedCase{"EmptyMatches", R"({"matches":[]})", {}},
        // Unknown keys at every level are skipped whatever they hold; the offset and
        // length inside "context" are not the match's own.
        AcceptedCase{"UnknownKeysSkipped",
                     R"({"software":{"name":"LT","matches":7},"language":{"code":"es"},
                         "matches":[{"message":"m","context":{"offset":99,"length":5},
                           "offset":3,"length":3,"sentence":null,
                           "replacements":[{"value":"qué","shortDescription":[1,{"a":2}]}],
                           "rule":{"category":{"id":"OTHER"},"id":"QUE_TILDE1","urls":[]}}],
                         "warnings":{"incompleteResults":false}})",
                     {{que_match()}}},
        AcceptedCase{"EmptyReplacements",
                     R"({"matches":[{"offset":0,"length":2,"replacements":[],"rule":{"id":"R"}}]})",
                     {{Match{0, 2, {}, Rule{"R"}}}}},
        AcceptedCase{"RepeatedUnknownKey", R"({"x":1,"x":[true],"matches":[]})", {}},
        AcceptedCase{
            "EscapedKeyCounts",
            R"({"matches":[{"off\u0073et":3,"length":3,"replacements":[{"value":"qu\u00e9"}],)"
            R"("rule":{"id":"QUE_TILDE1"}}]})",
            {{que_match()}}},
        AcceptedCase{
            "LargestOffset",
            R"({"matches":[{"offset":18446744073709551615,"length":0,"replacements":[],"rule":{"id":""}}]})",
            {{Match{18446744073709551615ull, 0, {}, Rule{""}}}}},
        AcceptedCase{
            "SurrogatePairEscape",
            R"({"matches":[{"offset":0,"length":2,"replacements":[{"value":"\ud83d\ude00"}],"rule":{"id":"E"}}]})",
            {{Match{0, 2, {Replacement{"\xF0\x9F\x98\x80"}}, Rule{"E"}}}}},
        AcceptedCase{"WholeArrayForm", R"([[[3,3,[["qué"]],["QUE_TILDE1"]]]])", {{que_match()}}},
        AcceptedCase{"MixedForms",
                     R"({"matches":[[3,3,[{"value":"qué"}],{"id":"QUE_TILDE1"}],)"
                     R"({"offset":3,"length":3,"replacements":[["qué"]],"rule":["QUE_TILDE1"]}]})",
                     {{que_match(), que_match()}}},
        AcceptedCase{"BlankAroundTheValue", " \t\r\n{\"matches\":[]} \t\r\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  std::string body;
  // Matched as a substring: some rows give nearly the full message, others only the path to the
  // bad value, or just "JSON" where the body is not well-formed.
  std::string message_part;  // what the message must name
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedReply : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedReply, RefusesTheWholeReply) {
  auto read = read_check_response(GetParam().body);
  // Stops here if the reply was read after all, because the next line needs the error.
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.error().message.find(GetParam().message_part), std::string::npos)
      << read.error().message;
}

// A valid match to set beside a fault. In MatchWithoutRule it comes first, so the path must say
// $.matches[1], and its being good does not save the reply.
const std::string kGood = R"({"offset":0,"length":1,"replacements":[],"rule":{"id":"A"}})";

// The offset is pasted in as raw JSON, without quotes, so a row can try forms such as 1e2 or -0;
// OffsetAsText brings its own quotes. Everything else in the body is valid, leaving the offset as
// the only cause for refusal.
std::string with_offset(const std::string& offset) {
  return R"({"matches":[{"offset":)" + offset +
         R"(,"length":1,"replacements":[],"rule":{"id":"A"}}]})";
}

// Offsets must be written as plain non-negative integers: 3.0 and -0 are refused despite their
// whole values, and 18446744073709551616 is one above the largest accepted. Field names are exact,
// so "ID" and "Offset" count as unknown keys and the real field is reported as absent. A repeated
// field is an error, although a repeated unknown key is not. In InvalidUtf8, \xC3 opens a two-byte
// character that \x28 cannot complete; in LoneSurrogate, half a pair stands for no character.
INSTANTIATE_TEST_SUITE_P(
    LtReply, RefusedReply,
    testing::Values(
        // Absent fields, reported in declaration order, even beside good matches.
        RefusedCase{"MatchWithoutRule",
                    R"({"matches":[)" + kGood + R"(,{"offset":0,"length":1,"replacements":[]}]})",
                    "missing field `rule` in struct Match at $.matches[1]"},
        RefusedCase{"RuleWithoutId",
                    R"({"matches":[{"offset":0,"length":1,"replacements":[],"rule":{"ID":"A"}}]})",
                    "missing field `id` in struct Rule at $.matches[0].rule"},
        RefusedCase{"FirstAbsentInOrder",
                    R"({"matches":[{"rule":{"id":"A"},"replacements":[],"offset":1}]})",
                    "missing field `length` in struct Match"},
        RefusedCase{"CapitalOffsetIsNoField",
                    R"({"matches":[{"Offset":0,"length":1,"replacements":[],"rule":{"id":"A"}}]})",
                    "missing field `offset`"},
        RefusedCase{"NoMatchesKey", R"({"matchez":[]})",
                    "missing field `matches` in struct CheckResponse"},
        // Repeated fields.
        RefusedCase{
            "TwoOffsets",
            R"({"matches":[{"offset":0,"offset":0,"length":1,"replacements":[],"rule":{"id":"A"}}]})",
            "duplicate field `offset` in struct Match"},
        // Wrong types and values.
        RefusedCase{"MatchesNull", R"({"matches":null})", "invalid type: null"},
        RefusedCase{"MatchesObject", R"({"matches":{}})", "expected a sequence at $.matches"},
        RefusedCase{
            "ValueNull",
            R"({"matches":[{"offset":0,"length":1,"replacements":[{"value":null}],"rule":{"id":"A"}}]})",
            "$.matches[0].replacements[0].value"},
        RefusedCase{"MatchIsText", R"({"matches":["m"]})", "expected struct Match at $.matches[0]"},
        RefusedCase{"TopLevelNumber", "7", "expected struct CheckResponse"},
        RefusedCase{"OffsetWithFraction", with_offset("3.0"), "$.matches[0].offset"},
        RefusedCase{"OffsetWithExponent", with_offset("1e2"), "$.matches[0].offset"},
        RefusedCase{"OffsetNegative", with_offset("-1"), "$.matches[0].offset"},
        RefusedCase{"OffsetMinusZero", with_offset("-0"), "$.matches[0].offset"},
        RefusedCase{"OffsetAsText", with_offset("\"3\""), "$.matches[0].offset"},
        RefusedCase{"OffsetBeyond64Bits", with_offset("18446744073709551616"),
                    "$.matches[0].offset"},
        // Array form with the wrong number of values.
        RefusedCase{"MatchArrayOfThree", R"([[[3,3,[]]]])",
                    "invalid length 3, expected struct Match with 4 elements"},
        RefusedCase{"MatchArrayOfFive", R"([[[3,3,[],["A"],0]]])",
                    "trailing content after struct Match with 4 elements"},
        RefusedCase{"ResponseArrayOfNone", "[]",
                    "invalid length 0, expected struct CheckResponse with 1 element"},
        // Not one well-formed JSON value.
        RefusedCase{"Empty", "", "JSON"},
        RefusedCase{"TextAfterValue", R"({"matches":[]}x)", "JSON"},
        RefusedCase{"SecondValue", R"({"matches":[]} {})", "JSON"},
        RefusedCase{"TrailingComma", R"({"matches":[)" + kGood + ",]}", "JSON"},
        RefusedCase{
            "BadEscape",
            R"({"matches":[{"offset":0,"length":1,"replacements":[{"value":"\q"}],"rule":{"id":"A"}}]})",
            "JSON"},
        RefusedCase{
            "LoneSurrogate",
            R"({"matches":[{"offset":0,"length":1,"replacements":[{"value":"\ud83d"}],"rule":{"id":"A"}}]})",
            "JSON"},
        RefusedCase{"RawControlCharacter", "{\"matches\":[],\"x\":\"a\x01\"}", "JSON"},
        RefusedCase{"InvalidUtf8", "{\"matches\":[],\"x\":\"\xC3\x28\"}", "JSON"},
        RefusedCase{"HtmlErrorPage", "<html>502 Bad Gateway</html>", "JSON"},
        // A skipped value must still be well-formed.
        RefusedCase{"BrokenSkippedValue", R"({"x":[1,,2],"matches":[]})", "JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talmora::text
