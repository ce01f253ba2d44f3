#include "talmora/text/look_alikes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "talmora/base/unicode.hpp"
#include "talmora/text/phonetic_key.hpp"
#include "talmora/text/term_key.hpp"

namespace talmora::text {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<LookAlikeName> names(std::initializer_list<std::string> written) {
  std::vector<LookAlikeName> out;
  for (const auto& name : written) {
    out.push_back({base::to_u32(join_key(term_key(name))), phonetic_key(name), name});
  }
  return out;
}

TEST(EditSimilarity, CountsCharacters) {
  struct Case {
    std::u32string a, b;
    float similarity;
  };
  const Case cases[] = {
      {U"", U"", 1.0F},
      {U"abc", U"abc", 1.0F},
      {U"abc", U"", 0.0F},
      {U"kitten", U"sitting", 1.0F - 3.0F / 7.0F},
      {U"año", U"ano", 1.0F - 1.0F / 3.0F},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(edit_similarity(c.a, c.b), c.similarity);
    EXPECT_FLOAT_EQ(edit_similarity(c.b, c.a), c.similarity);
  }
}

// Scores against "abcdef" (key abkdef): abcdeg and abcdeh 5/6 + 0.1 for the shared start;
// xbcdef 5/6; abcxyz 3/6 + 0.1 (passes the lower threshold of a shared start); zzzdef
// 3/6 (fails the plain threshold).
const TermKeyMap<std::vector<std::string>> kNoPairs;

TEST(FindSimilarTerms, BestThreeByScoreThenName) {
  const auto list = names({"xbcdef", "abcxyz", "abcdeh", "zzzdef", "abcdeg", "abcdef"});
  EXPECT_THAT(find_similar_terms("Abcdef", list, kNoPairs),
              ElementsAre("abcdeg", "abcdeh", "xbcdef"));
  EXPECT_THAT(find_similar_terms("abcdef", names({"abcxyz", "zzzdef"}), kNoPairs),
              ElementsAre("abcxyz"));
}

TEST(FindSimilarTerms, NeverProposesTheTermItself) {
  EXPECT_THAT(find_similar_terms("ÁBCDEF", names({"abcdéf", "abcdef"}), kNoPairs), IsEmpty());
}

TEST(FindSimilarTerms, LengthFilterComesFirst) {
  // four characters longer still counts (0.6 + 0.1); five longer is never scored
  EXPECT_THAT(find_similar_terms("abcdef", names({"abcdefghij"}), kNoPairs),
              ElementsAre("abcdefghij"));
  EXPECT_THAT(find_similar_terms("abcdef", names({"abcdefghijk"}), kNoPairs), IsEmpty());
}

TEST(FindSimilarTerms, ListedPairsComeFirst) {
  TermKeyMap<std::vector<std::string>> pairs;
  pairs["abcdef"] = {"Ábcdeg"};
  pairs["hidralazina"] = {"uno", "dos", "tres", "cuatro"};
  pairs["abcd"] = {"abce"};
  // a look-alike that differs from a listed name only in accents and capitals is not added
  EXPECT_THAT(find_similar_terms("abcdef", names({"abcdeg", "xbcdef"}), pairs),
              ElementsAre("Ábcdeg", "xbcdef"));
  // a listed entry of four names comes back whole, nothing added
  EXPECT_THAT(find_similar_terms("Hidralazina", names({"hidroxizina"}), pairs),
              ElementsAre("uno", "dos", "tres", "cuatro"));
  // four characters or fewer: nothing, not even the listed names
  EXPECT_THAT(find_similar_terms("ABCD", names({"abce"}), pairs), IsEmpty());
}

TEST(FindSimilarTerms, SoundAloneCanMakeANameClose) {
  // folded 7/10 apart yet the same sound key (c/s, v/b, ll/y)
  EXPECT_THAT(find_similar_terms("sevallosa", names({"cebayoza"}), kNoPairs),
              ElementsAre("cebayoza"));
}

}  // namespace
}  // namespace talmora::text
