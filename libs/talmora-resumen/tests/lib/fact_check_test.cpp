/*
 * Pins down which drug names and numbers of a summary are reported as not backed by its
 * transcript. find_unsupported_facts is run on small summaries against one shared transcript and
 * term index, and its whole result is compared, order included. The helpers collect_numbers and
 * is_time_like are then checked alone, since they decide which tokens count as numbers at all.
 */
#include "talmora/resumen/lib/fact_check.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talmora::resumen {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Built on first use and then shared by the tests, which only read it.
const text::TermIndex& term_index() {
  static const text::TermIndex index = text::build_term_index();
  return index;
}

const char kTranscript[] =
    "[00:05:12] Hablante 1: Le dejo losartan de 50 mg cada 12 horas, control el 3/10/2026.\n\n"
    "[00:06:40] Hablante 2: ¿Y el valor de 1.500.000 de la incapacidad? Vuelvo a las 9:30.";

TEST(FactCheck, ListsWhatTheTranscriptDoesNotSay) {
  struct Case {
    const char* name;
    const char* summary;
    std::vector<std::string> unsupported;
  };
  // "LOSARTÁN" is backed by "losartan", so case and accents do not matter, and "1500000" is backed
  // by "1.500.000". Metformina appears twice in the summary but is listed once.
  const std::vector<Case> cases = {
      {"supported fact", "* [00:05:12] LOSARTÁN 50 mg cada 12 h; control 3/10/2026 a las 9:30", {}},
      {"invented drug",
       "* [00:05:12] Losartán 50 mg y metformina 850 mg; Metformina otra vez",
       {"850", "metformina"}},
      {"invented date", "* [00:05:12] Control el 4/10/2026", {"4/10/2026"}},
      {"changed number", "* [00:05:12] Losartán 100 mg cada 12 h", {"100"}},
      {"thousands", "* Valor de 1500000 o $1.500.000, pagado", {}},
      {"empty summary", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_unsupported_facts(c.summary, kTranscript, term_index()), c.unsupported)
        << c.name;
  }
}

TEST(FactCheck, NumbersInWordsOnlyAreListedInByteOrder) {
  EXPECT_THAT(find_unsupported_facts("[00:05:12] Losartán 50 mg cada 12 h",
                                     "[00:05:12] losartán cincuenta miligramos cada doce horas",
                                     term_index()),
              ElementsAre("12", "50"));
  // Sorted as text, not by value: "1500000" comes before "2" because '1' is less than '2'.
  EXPECT_THAT(find_unsupported_facts("9 y 10 y 1500000 y 2", "", term_index()),
              ElementsAre("10", "1500000", "2", "9"));
}

TEST(FactCheck, NumberTokens) {
  // Dots are dropped, so 2.000 gives "2000" and 3.5 gives "35", while the comma in 3,5 stays. The
  // stamp and 9:30 look like times and are left out; 10:30:15:00 has four groups, so it is kept as
  // a number.
  EXPECT_THAT(collect_numbers("($2.000, «3,5» [00:05:12] 9:30 a10b 3.5 \"x\" 10:30:15:00; -7-)"),
              UnorderedElementsAre("2000", "3,5", "10", "35", "10:30:15:00", "7"));
  EXPECT_THAT(collect_numbers("sin cifras ... :"), IsEmpty());

  struct Case {
    const char* token;
    bool time_like;
  };
  // Two or three groups of one or two digits pass. The values are not the point: "1:2" is
  // accepted, "100:30" is not.
  const Case cases[] = {{"9:30", true},         {"10:30:15", true}, {"1:2", true},
                        {"10:30:15:00", false}, {"100:30", false},  {"10:", false},
                        {"930", false},         {"9:3a", false}};
  for (const auto& c : cases) EXPECT_EQ(is_time_like(c.token), c.time_like) << c.token;
}

}  // namespace
}  // namespace talmora::resumen
