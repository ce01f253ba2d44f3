/*
 * Checks the text steps that turn the model's notes into stamped fact lines. parse_fact_lines cuts
 * the notes into lines that each carry their stamp, is_key_fact decides which of them are
 * essential, and fold_for_match is the folding used for keyword matching. rewrite_stamps and
 * paragraph_stamps deal with stamps that no paragraph has.
 */
#include "talmora/resumen/lib/fact_lines.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace talmora::resumen {
namespace {

using ::testing::ElementsAre;

TEST(FactLines, BulletsCarryTheStampOfTheirGroup) {
  EXPECT_THAT(parse_fact_lines("[00:03:10]\r\n- Losartán 50 mg\n* Control en un mes\n"),
              ElementsAre("[00:03:10] Losartán 50 mg", "[00:03:10] Control en un mes"));
  // A stamp holds until the next one, so the second "sin marca" becomes "[00:02:00] sin marca" and
  // is no duplicate of the first. The final "[00:01:00] uno" repeats an earlier result and is
  // dropped.
  EXPECT_THAT(parse_fact_lines("sin marca\n\n[00:01:00] • uno\n  - - dos  \n[00:02:00]\n"
                               "- [00:02:30] tres\nsin marca\n[00:01:00] uno"),
              ElementsAre("sin marca", "[00:01:00] uno", "[00:01:00] dos",
                          "[00:02:00] [00:02:30] tres", "[00:02:00] sin marca"));
  EXPECT_TRUE(parse_fact_lines("").empty());
  EXPECT_THAT(parse_fact_lines("[99:99:99]x"), ElementsAre("[99:99:99] x"));
}

TEST(FactLines, KeyFactsByPickOrByFoldedKeyword) {
  struct Case {
    bool is_law;
    const char* line;
    bool selected;
    bool key;
  };
  // The same dose line is key in a consultation but not in a hearing, so the keyword sets differ
  // by is_law. A picked line is key even without a keyword, as the two "Cefalea" cases show.
  const Case cases[] = {
      {false, "[00:02:00] Se ORDENA hemograma", false, true},
      {false, "Losartán 50 MG", false, true},
      {true, "Losartán 50 mg", false, false},
      {true, "Se fija fecha para el 3 de mayo", false, true},
      {true, "El DESPACHO decide", false, true},
      {false, "Diagnóstico: migraña", false, true},
      {false, "Se inicia acetaminofén", false, true},
      {false, "Cefalea de tres días", false, false},
      {false, "Cefalea de tres días", true, true},
      {true, "Términos de ley", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_key_fact(c.is_law, c.line, c.selected), c.key) << c.line;
  }
}

TEST(FactLines, FoldingLowersAsciiAndStripsSpanishAccentsOnly) {
  // Ñ keeps its case as well as its tilde, and the grave À is left alone.
  EXPECT_EQ(fold_for_match("ÁÉÍÓÚÜ áéíóúü LOSARTÁN Ñandú ç À"), "aeiouu aeiouu losartan Ñandu ç À");
}

TEST(FactLines, StampsAreRewrittenOrDeleted) {
  const std::set<std::string, std::less<>> known = {"[00:05:12]", "[00:06:40]"};
  EXPECT_EQ(rewrite_stamps("[00:07:00] a [00:06:40] b [x] [00:1:00]", known, "[00:05:12]"),
            "[00:05:12] a [00:06:40] b [x] [00:1:00]");
  // With an empty replacement the space after a deleted stamp goes too, but a line break stays:
  // the second stamp leaves "b " before the newline.
  EXPECT_EQ(rewrite_stamps("a [00:07:00] b [00:07:00]\n[00:05:12] c", known, ""),
            "a b \n[00:05:12] c");
  // Only a stamp at the very start of a paragraph counts, and its hour needs two digits.
  EXPECT_EQ(paragraph_stamps({"[00:00:01] a", "[00:00:02]", "x [00:00:03]", "[0:00:04] b"}),
            (std::set<std::string, std::less<>>{"[00:00:01]", "[00:00:02]"}));
}

}  // namespace
}  // namespace talmora::resumen
