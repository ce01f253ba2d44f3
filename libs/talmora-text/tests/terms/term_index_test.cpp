#include "talmora/text/terms/term_index.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "talmora/base/unicode.hpp"
#include "talmora/text/terms/anatomy_modifier.hpp"
#include "talmora/text/terms/inflect_term.hpp"
#include "talmora/text/terms/review_terms.hpp"
#include "talmora/text/terms/term_key.hpp"
#include "term_fixture.hpp"

namespace talmora::text {
namespace {

using ::testing::ElementsAre;
using testing::fixture_index;
using ::testing::IsEmpty;

std::optional<TermKind> kind_of(const TermIndex& index, const std::string& key) {
  const TermKind* found = index.terms.find(TermKey::of_text(key));
  if (found == nullptr) return std::nullopt;
  return *found;
}

std::vector<std::string> written_names(const std::vector<LookAlikeName>& names) {
  std::vector<std::string> out;
  for (const auto& name : names) out.push_back(name.written);
  return out;
}

TEST(TermKey, FoldsEachWhiteSpacePiece) {
  EXPECT_THAT(term_key("  Hipertensión\tARTERIAL  "), ElementsAre("hipertension", "arterial"));
  EXPECT_THAT(term_key("anti-Inflamatorio, Pingüino Ñame"),
              ElementsAre("anti-inflamatorio,", "pinguino", "ñame"));
  EXPECT_THAT(term_key(" \t "), IsEmpty());
  // Latin-1 capitals without ICU, and the letters beside them that have no small form here
  EXPECT_THAT(term_key("ÁCIDO ÑAME ÜBER ÀÞ STRAßE 2×3 Ωmega ŒDEMA"),
              ElementsAre("acido", "ñame", "uber", "aþ", "straße", "2×3", "ωmega", "œdema"));
}

TEST(BuildTermIndex, PluralsValueSymbolsAndSubstances) {
  TermLists lists = testing::fixture_lists();
  lists.same_substances = {"paracetamol\tacetaminofén", "cuadro hemático\themograma"};
  // a plural takes its singular's kind, never replaces a listed term, needs a listed singular
  lists.plurals = {"fisuras\tfisura", "colonoscopias\tcolonoscopia", "albúmina\thipertensión",
                   "hepatitis\thepatitis", "nadas\tnada"};
  // a symbol that is a term already stays that term
  lists.value_exams = {"Na", "K", "sodio"};
  const TermIndex index = build_term_index(lists);
  const auto kind_of = [&index](const char* text) -> std::optional<TermKind> {
    const TermKind* kind = index.terms.find(TermKey::of_text(text));
    return kind == nullptr ? std::nullopt : std::optional(*kind);
  };
  EXPECT_EQ(kind_of("fisuras"), TermKind::kEnfermedad);
  EXPECT_EQ(kind_of("colonoscopias"), TermKind::kExamen);
  EXPECT_EQ(kind_of("albúmina"), TermKind::kMedicamento);
  EXPECT_EQ(kind_of("nadas"), std::nullopt);
  EXPECT_EQ(kind_of("K"), TermKind::kExamen);
  EXPECT_TRUE(index.value_exams.contains("na"));
  EXPECT_FALSE(index.value_exams.contains("sodio"));
  EXPECT_EQ(kind_of("sodio"), TermKind::kMedicamento);
  // names of one line, and a plural with its singular, share a substance
  EXPECT_NE(substance_of(index, "Acetaminofén"), 0u);
  EXPECT_EQ(substance_of(index, "Acetaminofén"), substance_of(index, "paracetamol"));
  EXPECT_EQ(substance_of(index, "cuadro  hemático"), substance_of(index, "hemograma"));
  EXPECT_NE(substance_of(index, "hemograma"), substance_of(index, "paracetamol"));
  EXPECT_EQ(substance_of(index, "fisuras"), substance_of(index, "Fisura"));
  EXPECT_NE(substance_of(index, "fisuras"), substance_of(index, "colonoscopias"));
  EXPECT_EQ(substance_of(index, "dipirona"), 0u);
  const auto entry =
      std::find_if(index.drug_look_alikes.begin(), index.drug_look_alikes.end(),
                   [](const LookAlikeName& name) { return name.written == "acetaminofén"; });
  ASSERT_NE(entry, index.drug_look_alikes.end());
  EXPECT_EQ(entry->substance, substance_of(index, "paracetamol"));
}

TEST(BuildTermIndex, LaterListDecidesTheKindAndOnlyTermsBecomeKeys) {
  const TermIndex& index = fixture_index();
  struct Case {
    std::string key;
    std::optional<TermKind> kind;
  };
  const Case cases[] = {
      // exams of list 11 that list 13 also holds end as medicines
      {"albumina", TermKind::kMedicamento},
      {"electrolitos", TermKind::kMedicamento},
      // a diagnosis that the exam list repeats ends as an exam
      {"hepatitis b", TermKind::kExamen},
      // an official body part that the official disease list repeats ends as a disease
      {"costilla cervical", TermKind::kEnfermedad},
      // only the part before the TAB is a term, in every official list
      {"abalpin", TermKind::kMedicamento},
      {"amlodipino", std::nullopt},
      {"abalpin amlodipino", std::nullopt},
      {"abductor corto del pulgar", TermKind::kAnatomia},
      // both names of a medicine pair are medicines; exam pairs add no terms themselves
      {"hidralazina", TermKind::kMedicamento},
      {"hidroxizina", TermKind::kMedicamento},
      {"doxa", TermKind::kMedicamento},
      // combinations in the medicine lists are skipped entirely
      {"amitriptilina y sicolepticos", std::nullopt},
      {"amitriptilina", std::nullopt},
      {"metformina mas linagliptina", std::nullopt},
      // salts come off: the bare principle is a medicine as well
      {"abacavir zidovudina lamivudina", TermKind::kMedicamento},
      {"cefadroxilo monohidrato", TermKind::kMedicamento},
      {"cefadroxilo", TermKind::kMedicamento},
      {"acetato de aluminio", TermKind::kMedicamento},
      {"aluminio", TermKind::kMedicamento},
      {"ferroso", TermKind::kMedicamento},
      // de is a salt word but sodio is not: two words stay, so no bare name
      {"cloruro de sodio", TermKind::kMedicamento},
      {"cloruro", std::nullopt},
      {"acetaminofen", TermKind::kMedicamento},
      {"endoscopia de vias digestivas altas", TermKind::kProcedimiento},
      {"hipocondrio derecho", TermKind::kAnatomia},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_of(index, c.key), c.kind) << c.key;
  EXPECT_EQ(index.max_term_words, 5u);
}

TEST(BuildTermIndex, ConfusablePairsWorkBothWaysInListOrder) {
  TermLists lists;
  lists.drug_pairs = {"hidralazina\thidroxizina", "Hidroxizina \t Hidroxicloroquina", "sin pareja"};
  lists.exam_pairs = {"colonoscopia\tcolposcopia"};
  const TermIndex index = build_term_index(lists);
  EXPECT_THAT(index.drug_confusables.at("hidroxizina"),
              ElementsAre("hidralazina", "Hidroxicloroquina"));
  EXPECT_THAT(index.drug_confusables.at("hidralazina"), ElementsAre("hidroxizina"));
  EXPECT_THAT(index.drug_confusables.at("hidroxicloroquina"), ElementsAre("Hidroxizina"));
  EXPECT_FALSE(index.drug_confusables.contains("sin pareja"));
  EXPECT_THAT(index.exam_confusables.at("colposcopia"), ElementsAre("colonoscopia"));
  EXPECT_FALSE(index.terms.contains(TermKey::of_text("colonoscopia")));
  EXPECT_EQ(index.max_term_words, 1u);
}

TEST(BuildTermIndex, APairNameWithABlankIsOneKeyNeverTwoWords) {
  TermLists lists;
  lists.drug_pairs = {"Vitamina D\tvitamina E"};
  const TermIndex index = build_term_index(lists);
  TermKey one_word;
  one_word.push_word("vitamina d");
  EXPECT_TRUE(index.terms.contains(one_word));
  EXPECT_FALSE(index.terms.contains(TermKey::of_text("vitamina d")));
  EXPECT_EQ(index.max_term_words, 1u);
  // the two words of the text never meet the one-word key
  EXPECT_THAT(review_terms(index, "Se indica vitamina D diaria."), IsEmpty());
}

TEST(TermKey, EqualOnlyWithTheSameWords) {
  TermKey joined;
  joined.push_word("a b");
  EXPECT_NE(joined, TermKey::of_text("a b"));
  EXPECT_EQ(TermKey::of_text(" A  b "), TermKey::of_text("a B"));
  EXPECT_THAT(TermKey::of_text("Dolor TORÁCICO").words(), ElementsAre("dolor", "toracico"));
  EXPECT_EQ(TermKey::of_text("uno dos tres").word_count(), 3u);
}

TEST(BuildTermIndex, LookAlikeEntriesInListOrderNeverMerged) {
  const TermIndex& index = fixture_index();
  EXPECT_THAT(written_names(index.drug_look_alikes),
              ElementsAre("albúmina", "electrolitos", "cefadroxilo", "aluminio", "ferroso",
                          "ferroso", "sodio", "potasio", "paracetamol", "hidroxicloroquina",
                          "acetaminofén", "dipirona"));
  const LookAlikeName& albumina = index.drug_look_alikes.front();
  EXPECT_EQ(albumina.folded_chars, U"albumina");
  EXPECT_EQ(albumina.phonetic, "albumina");

  EXPECT_THAT(written_names(index.exam_look_alikes),
              ElementsAre("albúmina", "electrolitos", "hepatitis B", "cuadro hemático",
                          "colonoscopia", "colposcopia", "endoscopia de vías digestivas altas"));
  const LookAlikeName& cuadro = index.exam_look_alikes[3];
  EXPECT_EQ(cuadro.folded_chars, U"cuadro hematico");
  EXPECT_EQ(cuadro.phonetic, "kuadroematiko");
}

TEST(BuildTermIndex, AnatomyModifiersAndNouns) {
  const TermIndex& index = fixture_index();
  // words after the head, cut at the first stop word, with their forms and the lateralities
  for (const char* word :
       {"lumbar",     "lumbares",    "hepatica",  "hepatico", "hepaticos",  "media",
        "medio",      "meningea",    "meningeos", "inferior", "inferiores", "distal",
        "lateral",    "blando",      "corto",     "cortas",   "craneales",  "encefalico",
        "izquierdas", "bilaterales", "derecho"}) {
    EXPECT_TRUE(index.anatomy_modifiers.contains(word)) << word;
  }
  // "del pulgar" lies after a stop word; heads never count; "costilla cervical" ended as a
  // disease
  for (const char* word : {"pulgar", "arteria", "costilla", "cervical", "cerebral"}) {
    EXPECT_FALSE(index.anatomy_modifiers.contains(word)) << word;
  }
  EXPECT_TRUE(index.anatomy_modifiers.contains("cava"));

  // one-word anatomy terms of five characters or more, except ambiguous and broad words
  for (const char* noun :
       {"higado", "cerebro", "pelvis", "pulmon", "septum", "cubito", "ligamento"}) {
    EXPECT_TRUE(index.anatomy_nouns.contains(noun)) << noun;
  }
  for (const char* word :
       {"radio", "frente", "disco", "mama", "dedo", "anexo", "ingles", "tronco"}) {
    EXPECT_FALSE(index.anatomy_nouns.contains(word)) << word;
  }
}

TEST(BuildTermIndex, ModifierWordsAreLettersOnly) {
  TermLists lists;
  lists.body_parts = {"vértebra L4", "músculo recto-femoral", "piel ñandú", "uña del pie",
                      "cara ªbcd"};
  const TermIndex index = build_term_index(lists);
  EXPECT_TRUE(index.anatomy_modifiers.contains("ñandu"));
  EXPECT_TRUE(index.anatomy_modifiers.contains("ªbcd"));
  EXPECT_FALSE(index.anatomy_modifiers.contains("l4"));
  EXPECT_FALSE(index.anatomy_modifiers.contains("recto-femoral"));
  EXPECT_FALSE(index.anatomy_modifiers.contains("pie"));
}

TEST(InflectTerm, GenderAndNumberForms) {
  struct Case {
    std::string word;
    std::vector<std::string> forms;
  };
  const Case cases[] = {
      {"hepatica", {"hepatico", "hepatica", "hepaticos", "hepaticas"}},
      {"izquierdos", {"izquierdo", "izquierda", "izquierdos", "izquierdas"}},
      {"renal", {"renales"}},
      {"posterior", {"posteriores"}},
      {"superiores", {}},
      {"comun", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(inflect_term(c.word), c.forms) << c.word;
}

TEST(IsAnatomyModifier, StrictAndLoose) {
  const TermIndex& index = fixture_index();
  struct Case {
    std::string word;
    bool strict;
    bool loose;
  };
  const Case cases[] = {
      // an examination finding never qualifies, even when a term supplies it
      {"blando", false, false},
      {"lumbar", true, true},
      // a known modifier behind a prefix of three characters or more
      {"posterolateral", true, true},
      {"abcinferior", true, true},
      {"abinferior", false, false},
      // adjectives derived from anatomy nouns of the index
      {"cerebral", true, true},
      {"intracerebral", true, true},
      {"pelvico", true, true},
      {"septal", true, true},
      {"pulmonar", true, true},
      {"hepatico", true, true},
      // general adjectives only count when a term supplies them
      {"general", false, false},
      {"medico", false, false},
      {"media", true, true},
      // loose admits a few adjective endings of five characters or more
      {"femoral", false, true},
      {"deltoides", false, true},
      {"oides", false, true},
      {"ales", false, false},
      {"normal", false, false},
      {"casa", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_anatomy_modifier(index, c.word, false), c.strict) << c.word;
    EXPECT_EQ(is_anatomy_modifier(index, c.word, true), c.loose) << c.word << " (loose)";
  }
}

}  // namespace
}  // namespace talmora::text
