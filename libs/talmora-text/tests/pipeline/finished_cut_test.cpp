// Where a recognised text cut to a number of words ends: at a gap of its finished text,
// stepping back over numbers, spoken punctuation, headings and abbreviations.

#include "talmora/text/pipeline/finished_cut.hpp"

#include <gtest/gtest.h>

#include <string>

#include "talmora/base/unicode.hpp"

namespace talmora::text {
namespace {

constexpr char kRuling[] =
    "RESUELVE dos puntos primero dos puntos negar las pretensiones de la demanda punto "
    "segundo dos puntos reconocer personería al apoderado punto tercero dos puntos "
    "notifíquese punto";

struct CutCase {
  bool law;
  std::string text;
  std::size_t limit;
  std::string kept;  // the leading words that stay
};

void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.limit << " of " << testing::PrintToString(c.text);
}

class FinishedTextCut : public testing::TestWithParam<CutCase> {};

TEST_P(FinishedTextCut, KeepsTheLeadingWordsUpToAGapOfTheFinishedText) {
  const CutCase& c = GetParam();
  const Processor processor = build_processor({}, {}, c.law, nullptr);
  const std::vector<std::string_view> words = base::split_words(c.text);
  const std::size_t keep = finished_text_cut(processor, words, c.limit);
  ASSERT_LE(keep, c.limit);
  std::string kept;
  for (std::size_t i = 0; i < keep; ++i) kept += (i ? " " : "") + std::string(words[i]);
  EXPECT_EQ(kept, c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, FinishedTextCut,
    testing::Values(
        // room for every word, or for none
        CutCase{true, kRuling, 26, kRuling}, CutCase{true, "negar las pretensiones", 0, ""},
        // a gap between two plain words stays where the limit puts it
        CutCase{true, kRuling, 10,
                "RESUELVE dos puntos primero dos puntos negar las pretensiones de"},
        // spoken punctuation and headings are not split from their words
        CutCase{true, kRuling, 12,
                "RESUELVE dos puntos primero dos puntos negar las pretensiones "
                "de la"},
        CutCase{true, kRuling, 5, "RESUELVE dos puntos"},
        CutCase{true, kRuling, 23,
                "RESUELVE dos puntos primero dos puntos negar las pretensiones de la demanda punto "
                "segundo dos puntos reconocer personería al apoderado punto"},
        // numbers: neither a part of one nor a gap next to one
        CutCase{false, "presión arterial de ciento veinte sobre ochenta milímetros de mercurio", 4,
                "presión arterial"},
        CutCase{false, "el paciente debe tomar cinco miligramos cada ocho horas", 5,
                "el paciente debe"},
        CutCase{true, "según el artículo dos punto dos punto cuatro del decreto", 5, "según el"},
        // abbreviations of several words
        CutCase{false, "cultivo positivo para E. coli sensible a ampicilina", 4,
                "cultivo positivo para"},
        CutCase{true, "la audiencia es en Bogotá D. C. el martes", 6,
                "la audiencia es en Bogotá"}));

}  // namespace
}  // namespace talmora::text
