#include "talmora/text/terms/anatomy_context.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "talmora/text/terms/review_terms.hpp"
#include "term_fixture.hpp"

namespace talmora::text {
namespace {

using testing::fixture_index;

std::vector<std::string> context_texts(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& finding : review_terms(fixture_index(), text)) out.push_back(finding.text);
  return out;
}

struct Case {
  std::string text;
  std::vector<std::string> expected;
};

void expect_context_findings(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(context_texts(c.text), c.expected) << c.text;
}

TEST(AnatomyContext, RadioTheSetOrTheBone) {
  expect_context_findings({
      {"la radio estaba encendida", {}},
      {"apaga la radio", {}},
      {"oye radio", {}},
      {"el programa de radio", {}},
      {"fractura del radio distal", {"radio distal"}},
      // no clue, no secure term, nothing else kept nearby
      {"Vimos el radio.", {}},
      {"Vimos el radio con dolor.", {"radio", "dolor"}},
      // a short heading; a secure term in the same sentence; a kept term nearby
      {"Radio derecho.", {"Radio derecho"}},
      {"Vimos ayer el radio derecho.", {}},
      {"Vimos el hígado y el radio.", {"hígado", "radio"}},
      {"Vimos el hígado. Luego el radio.", {"hígado"}},
      {"Vimos el radio y paracetamol.", {"radio", "paracetamol"}},
      // a heading with a colon
      {"Radio: sin cambios", {"Radio"}},
      {"Radio sin cambios", {}},
  });
}

// The context search looks only at the candidate's own sentence and clause window,
// wherever the candidate stands in a long text and however many terms surround it.
TEST(AnatomyContext, LongTextsOnlyTheOwnSentenceAndWindowCount) {
  auto repeat = [](std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
  };
  struct LongCase {
    std::string text;
    std::size_t findings;  // all of them, the reviewed one included
    std::string last;      // the text of the last finding
  };
  const std::string livers = repeat("Vimos el hígado. ", 200);
  const std::vector<LongCase> cases = {
      // secure terms in every other sentence, before or after, do not confirm it
      {livers + "Luego el radio.", 200, "hígado"},
      {"Luego el radio. " + livers, 200, "hígado"},
      {livers + "Luego el radio. " + livers, 400, "hígado"},
      // a secure term later in its own sentence does
      {livers + "Luego el radio y el hígado. " + livers, 402, "hígado"},
      {livers + "Vimos el radio y el hígado.", 202, "hígado"},
      // a kept term inside the clause window does, one outside it does not
      {livers + "Luego el radio y paracetamol.", 202, "paracetamol"},
      {livers + "Luego el radio uno dos tres cuatro cinco paracetamol.", 201, "paracetamol"},
      // many phrases: each replaces the term it was built around, in order
      {repeat("tercio del radio con dolor. ", 300), 600, "dolor"},
  };
  for (const auto& c : cases) {
    const auto findings = review_terms(fixture_index(), c.text);
    ASSERT_EQ(findings.size(), c.findings) << c.text.substr(0, 80);
    EXPECT_EQ(findings.back().text, c.last) << c.text.substr(0, 80);
  }
  const auto phrases = review_terms(fixture_index(), repeat("tercio del radio con dolor. ", 300));
  for (std::size_t i = 0; i < phrases.size(); i += 2) {
    EXPECT_EQ(phrases[i].text, "tercio del radio") << i;
    EXPECT_EQ(phrases[i].start_char, i / 2 * 28) << i;
  }
}

TEST(AnatomyContext, PeopleNamedLikeBodyParts) {
  expect_context_findings({
      {"Iris presenta lesión", {"Iris"}},
      {"Iris refiere lesión", {}},
      {"vino con Iris y lesión", {}},
      {"doña Iris con lesión", {}},
      {"el iris con lesión", {"iris"}},
  });
}

TEST(AnatomyContext, MamaTheBreastOrTheMother) {
  expect_context_findings({
      {"la mamá con dolor", {"dolor"}},
      {"la mama con dolor", {"mama", "dolor"}},
      {"mama derecha", {"mama derecha"}},
      {"mama izquierda blanda", {"mama izquierda"}},
      {"mi mama con dolor", {"dolor"}},
      {"la mama de la niña con dolor", {"dolor"}},
      {"la mama del papa con dolor", {"dolor"}},
      {"la mama dice que tiene dolor", {"dolor"}},
  });
}

TEST(AnatomyContext, AnoTheAnusOrTheYear) {
  expect_context_findings({
      {"tiene 2 anos", {}},
      {"tiene tres anos", {}},
      {"el ano pasado", {}},
      {"tiene anos de edad", {}},
      {"fisura en el ano", {"fisura", "ano"}},
  });
}

TEST(AnatomyContext, FrenteByItsDeterminer) {
  expect_context_findings({
      {"tocó la frente", {"frente"}},
      {"miró el frente", {}},
      {"tocó la, frente", {}},
      {"la frente del edificio", {}},
  });
}

TEST(AnatomyContext, IdiomsOfHandsAndArms) {
  expect_context_findings({
      {"es su mano derecha", {}},
      {"el brazo derecho del presidente", {}},
      {"dolor en mano derecha", {"dolor", "mano derecha"}},
  });
}

TEST(AnatomyContext, AnexoAndInglesByWhatSurroundsThem) {
  expect_context_findings({
      {"ver anexo 3", {}},
      {"ver anexo IV", {}},
      {"dolor en anexo", {"dolor", "anexo"}},
      {"habla ingles", {}},
      {"clase de ingles", {}},
      {"español e ingles con dolor", {"dolor"}},
      {"ingles fluido y dolor", {"dolor"}},
      {"dolor en ingles", {"dolor", "ingles"}},
      {"dolor en inglés", {"dolor"}},
  });
}

}  // namespace
}  // namespace talmora::text
