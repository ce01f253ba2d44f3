#include "talmora/text/terms/look_alikes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/phonetic_key.hpp"
#include "talmora/text/terms/term_key.hpp"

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
// axcdef 5/6; abcxyz 3/6 (below even the lower threshold of a shared start); azzzef 3/6.
// Against "abcdefghi": abcwxyzhi 5/9 passes the lower threshold of a shared start,
// azzzzfghi 5/9 fails the plain one.
const TermKeyMap<std::vector<std::string>> kNoPairs;

TEST(FindSimilarTerms, BestThreeByScoreThenName) {
  const auto list = names({"axcdef", "abcxyz", "abcdeh", "azzzef", "abcdeg", "abcdef"});
  EXPECT_THAT(find_similar_terms("Abcdef", list, kNoPairs),
              ElementsAre("abcdeg", "abcdeh", "axcdef"));
  EXPECT_THAT(find_similar_terms("abcdef", names({"abcxyz", "azzzef"}), kNoPairs), IsEmpty());
  EXPECT_THAT(find_similar_terms("abcdefghi", names({"abcwxyzhi", "azzzzfghi"}), kNoPairs),
              ElementsAre("abcwxyzhi"));
}

TEST(FindSimilarTerms, OnlyNamesWithTheSameFirstLetterAndWordCount) {
  struct Case {
    const char* term;
    const char* entry;
    bool shown;
  };
  const Case cases[] = {
      {"vitamina D", "ketamina", false},
      {"oxígeno", "tamoxifeno", false},
      {"insulina", "minociclina", false},
      {"Retiro de puntos", "reticulocitos", false},
      {"abcdef", "xbcdef", false},
      // accents and capitals are folded before the first letters are compared
      {"Ácido fólico", "acido folinico", true},
      {"tramadol", "trazodona", true},
      {"hidralazina", "hidroxizina", true},
  };
  for (const auto& c : cases) {
    const auto found = find_similar_terms(c.term, names({c.entry}), kNoPairs);
    EXPECT_EQ(!found.empty(), c.shown) << c.term << " / " << c.entry;
  }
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
  EXPECT_THAT(find_similar_terms("abcdef", names({"abcdeg", "axcdef"}), pairs),
              ElementsAre("Ábcdeg", "axcdef"));
  // a listed entry of four names comes back whole, nothing added
  EXPECT_THAT(find_similar_terms("Hidralazina", names({"hidroxizina"}), pairs),
              ElementsAre("uno", "dos", "tres", "cuatro"));
  // four characters or fewer: nothing, not even the listed names
  EXPECT_THAT(find_similar_terms("ABCD", names({"abce"}), pairs), IsEmpty());
}

TEST(FindSimilarTerms, NeverAnotherNameOfTheSameSubstanceNorAnotherKind) {
  // abcdeg and abcdeh name one substance (1), axcdef another (2); abcdefx is the searched
  // name's own substance (3) under another spelling
  auto list = names({"abcdeg", "abcdeh", "axcdef", "abcdefx"});
  list[0].substance = 1;
  list[1].substance = 1;
  list[2].substance = 2;
  list[3].substance = 3;
  // without a scope only one name of each substance
  EXPECT_THAT(find_similar_terms("abcdef", list, kNoPairs),
              ElementsAre("abcdefx", "abcdeg", "axcdef"));
  const TermKeyMap<std::uint32_t> substances{{"abcdeg", 1}, {"abcdeh", 1}};
  const LookAlikeScope scope{3, TermKind::kMedicamento, &substances};
  EXPECT_THAT(find_similar_terms("abcdef", list, kNoPairs, scope), ElementsAre("abcdeg", "axcdef"));
  // a listed pair name keeps its substance out of the close names
  TermKeyMap<std::vector<std::string>> pairs;
  pairs["abcdef"] = {"abcdeh"};
  EXPECT_THAT(find_similar_terms("abcdef", list, pairs, scope), ElementsAre("abcdeh", "axcdef"));
  // an exam's look-alikes are exams
  auto exams = names({"abcdeg", "abcdeh"});
  exams[0].kind = TermKind::kExamen;
  exams[1].kind = TermKind::kProcedimiento;
  EXPECT_THAT(find_similar_terms("abcdef", exams, kNoPairs, {0, TermKind::kExamen}),
              ElementsAre("abcdeg"));
  EXPECT_THAT(find_similar_terms("abcdef", exams, kNoPairs), ElementsAre("abcdeg", "abcdeh"));
}

TEST(FindSimilarTerms, SoundAloneCanMakeANameClose) {
  // folded far apart yet the same sound key (c/s, v/b, ll/y)
  EXPECT_THAT(find_similar_terms("sevallosa", names({"sebayoza"}), kNoPairs),
              ElementsAre("sebayoza"));
}

// The search stops each distance once it cannot reach the threshold; over a list of real
// names it must agree with the plain definition: full distances, the larger similarity,
// the thresholds and the bonus, the best three by score then name.
std::vector<std::string> plain_search(const std::string& written,
                                      const std::vector<LookAlikeName>& list) {
  const std::u32string folded = base::to_u32(join_key(term_key(written)));
  const std::string key = phonetic_key(written);
  if (folded.size() <= 4) return {};
  std::vector<std::pair<float, std::string>> scored;
  for (const auto& entry : list) {
    const std::size_t a = entry.folded_chars.size();
    const auto words = [](std::u32string_view chars) {
      return std::count(chars.begin(), chars.end(), U' ');
    };
    if (entry.folded_chars == folded ||
        (a > folded.size() ? a - folded.size() : folded.size() - a) > 4 ||
        entry.folded_chars.front() != folded.front() ||
        words(entry.folded_chars) != words(folded)) {
      continue;
    }
    const float x = std::max(edit_similarity(entry.folded_chars, folded),
                             edit_similarity(base::to_u32(entry.phonetic), base::to_u32(key)));
    if (entry.folded_chars.substr(0, 3) == folded.substr(0, 3) && a >= 3) {
      if (x >= 0.55F) scored.emplace_back(x + 0.1F, entry.written);
    } else if (x >= 0.6F) {
      scored.emplace_back(x, entry.written);
    }
  }
  std::sort(scored.begin(), scored.end(), [](const auto& l, const auto& r) {
    return l.first != r.first ? l.first > r.first : l.second < r.second;
  });
  std::vector<std::string> out;
  for (const auto& [score, name] : scored) {
    if (out.size() >= 3) break;
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  return out;
}

TEST(FindSimilarTerms, AgreesWithThePlainDefinitionOnRealNames) {
  const auto list =
      names({"hidralazina",   "hidroxizina",       "hidroclorotiazida", "hidroxicloroquina",
             "clonazepam",    "clonidina",         "clozapina",         "clorpromazina",
             "carbamazepina", "oxcarbazepina",     "metformina",        "metoprolol",
             "metronidazol",  "metoclopramida",    "metotrexato",       "losartán",
             "valsartán",     "irbesartán",        "amlodipino",        "nifedipino",
             "enalapril",     "lisinopril",        "captopril",         "omeprazol",
             "esomeprazol",   "pantoprazol",       "ibuprofeno",        "naproxeno",
             "ketoprofeno",   "tramadol",          "trazodona",         "sertralina",
             "fluoxetina",    "paroxetina",        "dopamina",          "dobutamina",
             "prednisona",    "prednisolona",      "acetaminofén",      "ácido acetilsalicílico",
             "vitamina D",    "insulina glargina", "insulina glulisina"});
  for (const auto& entry : list) {
    EXPECT_EQ(find_similar_terms(entry.written, list, kNoPairs), plain_search(entry.written, list))
        << entry.written;
    const std::string misheard = entry.written + "na";
    EXPECT_EQ(find_similar_terms(misheard, list, kNoPairs), plain_search(misheard, list))
        << misheard;
  }
}

}  // namespace
}  // namespace talmora::text
