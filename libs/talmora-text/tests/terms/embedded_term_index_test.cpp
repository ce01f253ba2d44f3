/*
 * Checks the index that build_term_index() gives when it is called without lists, first by direct
 * lookups of kinds and confusable names, then through a whole review of one dictated sentence.
 * Both tests read the same const index, so it is built once per process. The expectations are tied
 * to entries of the word lists, so an edit to those lists can change results here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "talmora/text/terms/review_terms.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace talmora::text {
namespace {

using ::testing::Contains;

// Built on the first call and kept until the process ends, so references and pointers into it stay
// valid across tests.
const TermIndex& embedded_index() {
  static const TermIndex index = build_term_index();
  return index;
}

TEST(EmbeddedTermIndex, EveryListLoadsWithItsKind) {
  const TermIndex& index = embedded_index();
  struct Case {
    std::string key;
    TermKind kind;
  };
  // The rows for terms in several lists pin the load order: hepatitis b is an exam and albumina a
  // medicine only because that list comes last.
  const Case cases[] = {
      {"abductor corto del pulgar", TermKind::kAnatomia},
      {"aborto espontaneo", TermKind::kEnfermedad},
      {"aberrometria", TermKind::kExamen},
      {"ablacion de pestañas", TermKind::kProcedimiento},
      {"abalam", TermKind::kMedicamento},
      {"abalpin", TermKind::kMedicamento},
      {"hidralazina", TermKind::kMedicamento},
      {"tronco encefalico", TermKind::kAnatomia},
      {"hipocondrio derecho", TermKind::kAnatomia},
      {"hipertension arterial", TermKind::kEnfermedad},
      {"cuadro hematico", TermKind::kExamen},
      {"endoscopia de vias digestivas altas", TermKind::kProcedimiento},
      {"abacavir zidovudina lamivudina", TermKind::kMedicamento},
      {"acetaminofen", TermKind::kMedicamento},
      // a term in several lists takes the kind of the last one
      {"albumina", TermKind::kMedicamento},
      {"electrolitos", TermKind::kMedicamento},
      {"hepatitis b", TermKind::kExamen},
      {"costilla cervical", TermKind::kEnfermedad},
      // principles written with a salt are medicines under their bare name too
      {"cefadroxilo monohidrato", TermKind::kMedicamento},
      {"cefadroxilo", TermKind::kMedicamento},
      {"acetato de aluminio", TermKind::kMedicamento},
      {"aluminio", TermKind::kMedicamento},
  };
  for (const auto& c : cases) {
    const TermKind* found = index.terms.find(TermKey::of_text(c.key));
    // Has to be an ASSERT, as the next line dereferences the pointer; a wrong kind lets the loop
    // go on to the other rows.
    ASSERT_NE(found, nullptr) << c.key;
    EXPECT_EQ(*found, c.kind) << c.key;
  }
  // The brand alone is a term, as the table shows; brand and principle run together must not be
  // one.
  EXPECT_FALSE(index.terms.contains(TermKey::of_text("abalpin amlodipino")));
  // Asks from hidroxizina, while the review below starts from hidralazina, so the pair is needed
  // in both directions.
  EXPECT_THAT(index.drug_confusables.at("hidroxizina"), Contains("hidralazina"));
  EXPECT_THAT(index.exam_confusables.at("colposcopia"), Contains("colonoscopia"));
  EXPECT_FALSE(index.terms.contains(TermKey::of_text("amitriptilina y sicolepticos")));
  EXPECT_EQ(index.max_term_words, 7u);
}

TEST(EmbeddedTermIndex, ReviewsADictation) {
  const auto findings =
      review_terms(embedded_index(), "Paciente con hipertensión arterial; se indica hidralazina.");
  // Guards front() and back(), which are undefined on an empty vector; further findings between
  // these two are allowed.
  ASSERT_GE(findings.size(), 2u);
  EXPECT_EQ(findings.front().text, "hipertensión arterial");
  EXPECT_EQ(findings.front().kind, TermKind::kEnfermedad);
  EXPECT_EQ(findings.back().text, "hidralazina");
  EXPECT_EQ(findings.back().kind, TermKind::kMedicamento);
  ASSERT_FALSE(findings.back().confusable.empty());
  EXPECT_EQ(findings.back().confusable.front(), "hidroxizina");
}

}  // namespace
}  // namespace talmora::text
