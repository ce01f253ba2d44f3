#include "talmora/text/terms/anatomy_phrases.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "talmora/text/terms/review_terms.hpp"
#include "term_fixture.hpp"

namespace talmora::text {
namespace {

using testing::fixture_index;

std::vector<std::string> found_texts(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& finding : review_terms(fixture_index(), text)) out.push_back(finding.text);
  return out;
}

TEST(VertebralLevel, WrittenForms) {
  const std::pair<std::string, bool> cases[] = {
      {"L4", true},       {"T12", true},     {"s1", true},       {"c7", true},     {"L4-5", true},
      {"C5-6", true},     {"L4-L5", true},   {"T12-L1", true},   {"L5-S1", true},  {"T12-12", true},
      {"L12345", false},  {"L4-", false},    {"X4", false},      {"L", false},     {"LA", false},
      {"T123", false},    {"L-4", false},    {"L1234-5", false}, {"L4-X5", false}, {"L4-L", false},
      {"L4-L567", false}, {"L4-5-6", false}, {"Ł4", false},
  };
  for (const auto& [written, level] : cases)
    EXPECT_EQ(is_vertebral_level(written), level) << written;
}

TEST(RomanNumeral, UpperCaseOneToTwelveOnly) {
  for (const char* numeral :
       {"I", "V", "X", "II", "IV", "VI", "IX", "XI", "III", "VII", "XII", "VIII"}) {
    EXPECT_TRUE(is_roman_numeral(numeral)) << numeral;
  }
  for (const char* other : {"iv", "XIII", "L", "C", "", "IIII", "Iv"}) {
    EXPECT_FALSE(is_roman_numeral(other)) << other;
  }
}

TEST(AnatomyPhrases, GrowIntoOneFinding) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // a free head followed by an anatomical word; a comma breaks the chain
      {"región lumbar", {"región lumbar"}},
      {"región, lumbar", {}},
      // a general adjective continues only a structure head
      {"zona gris", {}},
      {"zona media", {}},
      {"arteria media", {"arteria media"}},
      // vertebral levels continue a chain; malformed ones do not
      {"disco L4-L5", {"disco L4-L5"}},
      {"disco T12", {"disco T12"}},
      {"disco C5-6", {"disco C5-6"}},
      {"disco S1", {"disco S1"}},
      {"disco L12345", {"disco"}},
      {"disco L4-", {"disco"}},
      {"disco X4", {"disco"}},
      // de followed by a term, an eponym, or a head with its anatomical word
      {"tercio del radio", {"tercio del radio"}},
      {"ligamento de Treitz", {"ligamento de Treitz"}},
      {"ligamento de Eva", {"ligamento"}},
      {"ligamento de treitz", {"ligamento"}},
      {"tercio de la segunda falange distal", {"tercio de la segunda falange distal"}},
      // a laterality word ends the chain before de
      {"dolor en arteria derecha de la mano", {"dolor", "arteria derecha", "mano"}},
      // numbered pairs and segments
      {"pares craneales III y IV", {"pares craneales III y IV"}},
      {"segmento IV del hígado", {"segmento IV del hígado"}},
      // an ordinal right before a term, adjacent and not in the previous phrase
      {"cuarto dedo", {"cuarto dedo"}},
      {"cuarto, dedo con fractura", {"dedo"}},
      // a term joined on by the modifier that starts another term
      {"tronco encefálico", {"tronco encefálico"}},
  };
  for (const auto& c : cases) EXPECT_EQ(found_texts(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace talmora::text
