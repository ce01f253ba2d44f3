/*
 * Checks how LanguageTool matches become accent edits, with no server involved: the small text
 * helpers first, then apply_accent_matches, which decides which matches to take and edits the
 * text. Matches place their edits in UTF-16 units while the text is UTF-8, so the offset
 * conversion tested first is what the later rows rest on. Each row of the AccentChoice table goes
 * through the same call with the same known words, and both the resulting text and the list of
 * changes must agree.
 */
#include "talmora/text/languagetool/lt_accent_check.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

namespace talmora::text {
namespace {

const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600: 4 bytes, 2 UTF-16 units

// An offset equal to the text's length is valid, since a match may end there: "abc" gives 3 for 3
// and nothing for 4. In "año", offset 2 lies after one byte of a and two of ñ, hence byte 3.
TEST(LtText, Utf16OffsetToByte) {
  struct Case {
    std::string text;
    uint64_t offset;
    std::optional<std::size_t> bytes;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"", 1, std::nullopt},
      {"abc", 3, 3},
      {"abc", 4, std::nullopt},
      {"año", 2, 3},  // ñ: 2 bytes, 1 unit
      {kEmoji + "a", 2, 4},
      {kEmoji + "a", 3, 5},
      {kEmoji + "a", 1, std::nullopt},  // between the two halves of the pair
  };
  for (const Case& c : cases) {
    // The rows share this one line, so the text and offset are printed to tell which of them
    // failed.
    EXPECT_EQ(utf16_offset_to_byte(c.text, c.offset), c.bytes) << c.text << " @" << c.offset;
  }
}

// The helpers draw the line in different places. Only vowels with an acute accent are counted, so
// ü counts zero, yet the comparison lets "pinguino" and "pingüino" pass as one word. Neither
// treats ñ as an accented letter: "ano" and "año" are different words.
TEST(LtText, AccentsCountsAndSkips) {
  EXPECT_EQ(count_accented_vowels("médico"), 1u);
  EXPECT_EQ(count_accented_vowels("ÁÉÍÓÚáéíóú"), 10u);
  EXPECT_EQ(count_accented_vowels("ü ñ è ä"), 0u);

  struct Pair {
    const char* a;
    const char* b;
    bool differs_only_in_accents;
  };
  // Capitals are folded along with accents, so "el" and "El" qualify. Identical words do not, as
  // there is nothing to correct, and neither does a word that gains a space.
  const Pair pairs[] = {
      {"que", "qué", true},           {"esta", "está", true}, {"el", "El", true},
      {"pinguino", "pingüino", true}, {"que", "que", false},  {"que", "qué ", false},
      {"que", "cue", false},          {"ano", "año", false},  {"TU", "tú", true},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(differs_only_in_accents(p.a, p.b), p.differs_only_in_accents) << p.a << " / " << p.b;
  }

  // Characters are counted here, not bytes or UTF-16 units: two characters of "línea" are three
  // bytes, and the emoji is one. A count beyond the end gives an empty result.
  EXPECT_EQ(skip_chars("línea", 2), "nea");
  EXPECT_EQ(skip_chars("ab", 5), "");
  EXPECT_EQ(skip_chars("ab", 2), "");
  EXPECT_EQ(skip_chars(kEmoji + "x", 1), "x");
}

// An empty replacement leaves the list empty instead of adding an empty string, which is how a row
// gets a match with no suggestion. Offset and length are in UTF-16 units.
Match match(uint64_t offset, uint64_t length, std::string replacement, std::string rule) {
  Match m{offset, length, {}, Rule{std::move(rule)}};
  if (!replacement.empty()) m.replacements.push_back(Replacement{std::move(replacement)});
  return m;
}

struct ChoiceCase {
  const char* name;
  std::string text;
  std::vector<Match> matches;
  std::string expected_text;
  // In text order, whatever the order of the matches: AdjacentBothApplied passes the match at 12
  // before the one at 10, yet expects the change of "ab" first.
  std::vector<LtChange> expected_changes;
};

// GoogleTest finds this overload by argument type; without it, a failing row would be shown as raw
// bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << c.name;
}

class AccentChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(AccentChoice, AppliesOnlyAccentCorrections) {
  // "que" is known and still gets its accent from QUE_TILDE1, so knowing a word holds back only
  // the spelling suggestions. "MEDICOS" and "médicos" are not in the set, so their rows must be
  // refused for another reason.
  const std::set<std::string> known = {"medico", "que"};
  auto is_known = [&](std::string_view w) { return known.contains(std::string(w)); };
  const ChoiceCase& c = GetParam();
  LtCorrection got = apply_accent_matches(c.text, CheckResponse{c.matches}, is_known);
  EXPECT_EQ(got.text, c.expected_text);
  EXPECT_EQ(got.changes, c.expected_changes);
}

// In "no sé que hacer" the word "que" starts at unit 6 but byte 7, because é takes two bytes.
// OnlyFirstReplacement shows that when "quê" is refused, the "qué" behind it is not tried. In
// OverlapKeepsTheLater the edits cover 10-14 and 12-16; the second goes in first, and the other,
// ending at 14, would reach into it. In OffsetPlusLengthOverflows the sum wraps round to 1 in 64
// bits, so a plain end check would pass; that match is dropped and the next still applies.
INSTANTIATE_TEST_SUITE_P(
    LtAccentCheck, AccentChoice,
    testing::Values(
        ChoiceCase{"NoMatches", "no sé que hacer", {}, "no sé que hacer", {}},
        ChoiceCase{"QueTilde",
                   "no sé que hacer",
                   {match(6, 3, "qué", "QUE_TILDE1")},
                   "no sé qué hacer",
                   {{"QUE_TILDE1", "que", "qué"}}},
        ChoiceCase{"OnlyFirstReplacement",
                   "no sé que hacer",
                   {Match{6, 3, {{"quê"}, {"qué"}}, Rule{"QUE_TILDE1"}}},
                   "no sé que hacer",
                   {}},
        ChoiceCase{"AnotherWordSkipped",
                   "se fue",
                   {match(0, 2, "sé", "SE"), match(3, 3, "va", "SE")},
                   "sé fue",
                   {{"SE", "se", "sé"}}},
        ChoiceCase{"AddedSpaceSkipped", "se fue", {match(0, 2, "s é", "SE")}, "se fue", {}},
        ChoiceCase{
            "CaseOnlyApplied", "se fue", {match(0, 2, "Se", "SE")}, "Se fue", {{"SE", "se", "Se"}}},
        ChoiceCase{"NoReplacementSkipped", "se fue", {match(0, 2, "", "SE")}, "se fue", {}},
        // Rule ids are exact and case-sensitive; MORFOLOGIK must open the id.
        ChoiceCase{"LowerCaseIdSkipped", "se fue", {match(0, 2, "sé", "se")}, "se fue", {}},
        ChoiceCase{"LongerIdSkipped", "se fue", {match(0, 2, "sé", "SE_X")}, "se fue", {}},
        ChoiceCase{"MorfologikInsideIdSkipped",
                   "el medicó",
                   {match(3, 6, "médicó", "ES_MORFOLOGIK")},
                   "el medicó",
                   {}},
        // Spelling suggestions: only for unknown, not all-capital words, adding accents.
        ChoiceCase{"MorfologikUnknownWord",
                   "el tecnico",
                   {match(3, 7, "técnico", "MORFOLOGIK_RULE_ES")},
                   "el técnico",
                   {{"MORFOLOGIK_RULE_ES", "tecnico", "técnico"}}},
        ChoiceCase{"MorfologikKnownWord",
                   "el medico",
                   {match(3, 6, "médico", "MORFOLOGIK_RULE_ES")},
                   "el medico",
                   {}},
        ChoiceCase{"MorfologikAllCapitals",
                   "el MEDICOS",
                   {match(3, 7, "MÉDICOS", "MORFOLOGIK_RULE_ES")},
                   "el MEDICOS",
                   {}},
        ChoiceCase{"MorfologikNoMoreAccents",
                   "el médicos",
                   {match(3, 7, "medícos", "MORFOLOGIK_RULE_ES")},
                   "el médicos",
                   {}},
        // Overlaps: edits run from the end; an edit that reaches into one applied is
        // skipped, one that ends where it starts is applied.
        ChoiceCase{"SameStartFirstWins",
                   "no sé que hacer",
                   {match(6, 3, "qué", "QUE_TILDE1"), match(6, 3, "Qué", "QUE_TILDE2")},
                   "no sé qué hacer",
                   {{"QUE_TILDE1", "que", "qué"}}},
        ChoiceCase{"OverlapKeepsTheLater",
                   "xxxxxxxxxxabcdefgh",
                   {match(10, 4, "ábcd", "SE"), match(12, 4, "cdéf", "SE")},
                   "xxxxxxxxxxabcdéfgh",
                   {{"SE", "cdef", "cdéf"}}},
        ChoiceCase{"AdjacentBothApplied",
                   "xxxxxxxxxxabcdefgh",
                   {match(12, 4, "cdéf", "SE"), match(10, 2, "áb", "SE")},
                   "xxxxxxxxxxábcdéfgh",
                   {{"SE", "ab", "áb"}, {"SE", "cdef", "cdéf"}}},
        // Offsets count UTF-16 units: the emoji counts two.
        ChoiceCase{"EmojiBeforeTheMatch",
                   kEmoji + " que",
                   {match(3, 3, "qué", "QUE_TILDE1")},
                   kEmoji + " qué",
                   {{"QUE_TILDE1", "que", "qué"}}},
        ChoiceCase{"EndInsideTheEmojiSkipped",
                   kEmoji + " que",
                   {match(0, 1, "x", "SE")},
                   kEmoji + " que",
                   {}},
        // Bounds between the halves of a pair, where the bytes next to them would have
        // taken the correction.
        ChoiceCase{"StartInsideTheEmojiSkipped",
                   kEmoji + "que",
                   {match(1, 4, "qué", "QUE_TILDE1")},
                   kEmoji + "que",
                   {}},
        ChoiceCase{"EndInsideTheEmojiAfterTheWordSkipped",
                   "que" + kEmoji,
                   {match(0, 4, "qué", "QUE_TILDE1")},
                   "que" + kEmoji,
                   {}},
        ChoiceCase{"BeyondTheEndSkipped", "se", {match(0, 3, "sé", "SE")}, "se", {}},
        ChoiceCase{"OffsetPlusLengthOverflows",
                   "se",
                   {match(18446744073709551615ull, 2, "sé", "SE"), match(0, 2, "sé", "SE")},
                   "sé",
                   {{"SE", "se", "sé"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talmora::text
