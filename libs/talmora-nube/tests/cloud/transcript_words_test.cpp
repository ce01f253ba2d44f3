/*
 * Checks three text functions: one turns decimal points into commas, one splits a text at Unicode
 * white space, and one cuts a text to the number of words its audio's length allows. The tests of
 * the cut count words with split_words, so a change in what separates words shows up there too.
 * The cut text also comes back with single spaces and decimal commas, which ties the three
 * together.
 */
#include "talmora/nube/cloud/transcript_words.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace talmora::nube {
namespace {

// Three digits after the point read as a thousands group, so 1.500 stays, but 0.125 changes
// because a group cannot follow a lone 0. A second separator inside the number (1.2.3, 1,5.3)
// leaves it alone, while a closing full stop does not: "3.5." becomes "3,5.".
TEST(DecimalPointToComma, OnlyDecimalPointsChange) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"3.5", "3,5"},
      {"12.75", "12,75"},
      {"0.125", "0,125"},
      {"00.5", "00,5"},
      {"1.500", "1.500"},
      {"1.234.567", "1.234.567"},
      {"1.2.3", "1.2.3"},
      {"5.", "5."},
      {"0.", "0."},
      {".5", ".5"},
      {"1,5.3", "1,5.3"},
      {"dosis 2.5 mg", "dosis 2,5 mg"},
      {"Fin. 3.5. Otro", "Fin. 3,5. Otro"},
      {"v1.2", "v1,2"},
      {"3.5.", "3,5."},
      {"4.5 y 7.25.", "4,5 y 7,25."},
      {"a.b", "a.b"},
      {"canción 3.5 ñ", "canción 3,5 ñ"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(decimal_point_to_comma(c.in), c.out) << c.in;
}

// The counts fit 4 + ceil(6 × seconds): 0.5 s gives 4 + 3 = 7 and 0.01 s gives 4 + 1 = 5. Zero,
// negative and NaN durations fall back to the 4, and a limit above 70 keeps the whole text.
TEST(LimitWordsToDuration, KeepsWhatASpeakerCouldSay) {
  const std::string seventy = [] {
    std::string s;
    for (int i = 0; i < 70; ++i) s += "palabra ";
    return s;
  }();
  auto words = [](const std::string& s) { return split_words(s).size(); };
  struct Case {
    double seconds;
    std::size_t kept;
  } cases[] = {
      {10, 64},
      {0.5, 7},
      {0, 4},
      {-3, 4},
      {0.01, 5},
      {100, 70},
      {std::numeric_limits<double>::quiet_NaN(), 4},
      {std::numeric_limits<double>::infinity(), 70},
  };
  for (const Case& c : cases) {
    const CappedText capped = limit_words_to_duration(seventy, c.seconds);
    EXPECT_EQ(words(capped.text), c.kept) << c.seconds;
    EXPECT_EQ(capped.omitted, 70 - c.kept) << c.seconds;
  }
}

// The chooser may cut earlier than the limit, never later.
TEST(LimitWordsToDuration, TheChooserMovesTheCutBackOnly) {
  const std::string text = "uno dos tres cuatro cinco seis siete";
  auto chooser = [](std::size_t keep) {
    return [keep](const std::vector<std::string_view>& words, std::size_t limit) {
      EXPECT_EQ(words.size(), 7u);
      // 0.1 s allows 4 + ceil(0.6) = 5 words.
      EXPECT_EQ(limit, 5u);
      return keep;
    };
  };
  const CappedText earlier = limit_words_to_duration(text, 0.1, chooser(2));
  EXPECT_EQ(earlier.text, "uno dos");
  EXPECT_EQ(earlier.omitted, 5u);
  const CappedText later = limit_words_to_duration(text, 0.1, chooser(7));
  EXPECT_EQ(later.text, "uno dos tres cuatro cinco");
  EXPECT_EQ(later.omitted, 2u);
  // Two words are under the limit, so the chooser is not asked: its 0 would empty the text, and
  // its check for seven words would fail.
  EXPECT_EQ(limit_words_to_duration("uno dos", 0.1, chooser(0)).text, "uno dos");
}

TEST(LimitWordsToDuration, JoinsWithSingleSpacesAndDecimalCommas) {
  // 0.3 s allows 4 + ceil(1.8) = 6 words, just what the text has, so only spacing and the comma
  // change.
  EXPECT_EQ(limit_words_to_duration("  dosis\n2.5   mg\tcada\u00a0ocho horas \n", 0.3).text,
            "dosis 2,5 mg cada ocho horas");
  EXPECT_EQ(limit_words_to_duration(" uno dos tres cuatro cinco seis", 0).text,
            "uno dos tres cuatro");
  EXPECT_EQ(limit_words_to_duration(" \t ", 5).text, "");
}

TEST(SplitWords, UnicodeWhiteSpaceSeparatesAndPunctuationStays) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(split_words(" a\u00a0b\tc "), (V{"a", "b", "c"}));
  EXPECT_EQ(split_words("uno,dos"), (V{"uno,dos"}));
  EXPECT_EQ(split_words("hola, mundo\u3000fin\u2028x\u205fy\u0085z"),
            (V{"hola,", "mundo", "fin", "x", "y", "z"}));
  // Zero-width space and the BOM are not white space.
  EXPECT_EQ(split_words("a\u200bb\ufeffc"), (V{"a\u200bb\ufeffc"}));
  EXPECT_TRUE(split_words("").empty());
  EXPECT_TRUE(split_words(" \u00a0\t\n").empty());
}

}  // namespace
}  // namespace talmora::nube
