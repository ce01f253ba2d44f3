// The Speller the program builds: the embedded dictionary with the embedded drug lists
// and clinical words.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../pipeline/token_notation.hpp"
#include "speller_fixture.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/accents_by_context.hpp"
#include "talmora/text/pipeline/eponyms.hpp"
#include "talmora/text/pipeline/processor.hpp"
#include "talmora/text/pipeline/routes.hpp"
#include "talmora/text/spelling/edit_distance.hpp"
#include "talmora/text/spelling/phonetic_key.hpp"
#include "talmora/text/spelling/speller.hpp"
#include "talmora/text/spelling/spelling_correction.hpp"
#include "talmora/text/spelling/strip_accents.hpp"
#include "talmora/text/terms/term_lists.hpp"

namespace talmora::text {
namespace {

const std::shared_ptr<const Speller>& embedded_speller() {
  static const std::shared_ptr<const Speller> speller = build_speller();
  return speller;
}

// A dictation and the finished text that both pipelines give for it.
struct Finished {
  const char* text;
  const char* finished;
};

void expect_both_pipelines(std::initializer_list<Finished> cases) {
  const Processor processor = build_processor({}, {}, false, embedded_speller());
  for (const Finished& c : cases) {
    EXPECT_EQ(process_dictation(processor, c.text), c.finished) << c.text;
    EXPECT_EQ(process_text(processor, c.text), c.finished) << c.text;
  }
}

TEST(EmbeddedSpeller, RepairsSplitDrugNames) {
  struct Case {
    const char* dictated;
    const char* corrected;
  };
  const Case cases[] = {
      {"para cetamol", "paracetamol"},
      {"la motrigina", "lamotrigina"},
      {"aceta mino fen", "acetaminofén"},
      {"tomar para cetamol cada ocho horas", "tomar | paracetamol | cada | ocho | horas"},
      {"para el dolor de cabeza", "para | el | dolor | de | cabeza"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(notation(correct_spelling(*embedded_speller(), tokenize(c.dictated))), c.corrected)
        << c.dictated;
  }
}

// Realistic dictations as a new user makes them, through both pipelines with the
// program's own speller: nothing in spelling or accents undoes the finished forms.
TEST(EmbeddedSpeller, FinishedTextOfRealisticDictations) {
  struct Case {
    bool is_law;
    const char* text;
    const char* dictation;
    const char* transcript;
  };
  const Case cases[] = {
      {false, "vitamina b doce mil microgramos cada mes", "Vitamina B12 1000 µg cada mes",
       "Vitamina B12 1000 µg cada mes"},
      {true,
       "decreto mil setenta y dos de dos mil quince artículo dos punto dos punto cuatro punto "
       "seis",
       "Decreto 1072 de 2015 artículo 2.2.4.6", "Decreto 1072 de 2015 artículo 2.2.4.6"},
      {true, "sentencia t cuatrocientos seis de mil novecientos noventa y dos",
       "Sentencia T-406 de 1992", "Sentencia T-406 de 1992"},
      {false, "control a las diez en punto de la mañana",
       "Control a las diez en punto de la mañana", "Control a las diez en punto de la mañana"},
      {false, "se aplica a las ocho a punto m punto", "Se aplica a las ocho a. m.",
       "Se aplica a las ocho a punto m punto"},
      {false, "cultivo positivo para e punto coli", "Cultivo positivo para E. coli",
       "Cultivo positivo para e punto coli"},
      {false, "cultivo positivo para E. coli y S. aureus",
       "Cultivo positivo para E. coli y S. aureus", "Cultivo positivo para E. coli y S. aureus"},
      {false, "paciente de cuarenta anos con dolor", "Paciente de 40 años con dolor",
       "Paciente de 40 años con dolor"},
      {false, "lactato de ringer y signo de murphy positivo, escala de glasgow de quince",
       "Lactato de Ringer y signo de Murphy positivo, escala de Glasgow de 15",
       "Lactato de Ringer y signo de Murphy positivo, escala de Glasgow de 15"},
      {false,
       "ph siete coma treinta y dos, pco dos de cincuenta y ocho, tsh normal, t cuatro libre",
       "pH 7,32, pCO2 de 58, TSH normal, T4 libre", "pH 7,32, pCO2 de 58, TSH normal, T4 libre"},
      {true, "en bogotá de ce a dieciocho de marzo", "En Bogotá D. C. a 18 de marzo",
       "En Bogotá D. C. a 18 de marzo"},
      {false, "Refiere \"como un corrientazo\".", "Refiere \"como un corrientazo\".",
       "Refiere \"como un corrientazo\"."},
      {true, "la Resolución 0312 de 2019, celular 3104567890, cédula 1020345678",
       "La Resolución 0312 de 2019, celular 3104567890, cédula 1020345678",
       "La Resolución 0312 de 2019, celular 3104567890, cédula 1020345678"},
      {true, "sexto dos puntos sin costas punto séptimo dos puntos archivar punto",
       "SEXTO: sin costas. SÉPTIMO: archivar.",
       "Sexto 2 puntos sin costas punto séptimo 2 puntos archivar punto"},
  };
  for (const Case& c : cases) {
    const Processor processor = build_processor({}, {}, c.is_law, embedded_speller());
    EXPECT_EQ(process_dictation(processor, c.text), c.dictation) << c.text;
    EXPECT_EQ(process_text(processor, c.text), c.transcript) << c.text;
  }
}

// A route or an insulin type said after a medicine or a dose stays, in capitals: the
// drug-name repair once took "ketorolaco im" for a misheard "ketorolaco".
TEST(EmbeddedSpeller, RoutesAfterAMedicineOrADoseStayInCapitals) {
  expect_both_pipelines({
      {"se aplica una ampolla de ketorolaco im cada ocho horas",
       "Se aplica una ampolla de ketorolaco IM cada 8 horas"},
      {"insulina nph diez unidades en la noche", "Insulina NPH diez unidades en la noche"},
      {"metoclopramida iv cada ocho horas; tramadol vo cada doce horas; enoxaparina sc cada día",
       "Metoclopramida IV cada 8 horas; tramadol VO cada 12 horas; enoxaparina SC cada día"},
      {"dipirona dos gramos iv y una ampolla im", "Dipirona 2 g IV y una ampolla IM"},
      {"insulina glargina diez unidades sc", "Insulina glargina diez unidades SC"},
      // elsewhere the letters are no route
      {"cáncer estadio iv", "Cáncer estadio iv"},
      {"ketorolaco Im", "Ketorolaco Im"},
  });
}

// "pos" split from its word by the recogniser joins it when the dictionary knows the
// joined word; it is the health plan only where it stands as a noun.
TEST(EmbeddedSpeller, PosIsAPrefixBeforeItsWordAndThePlanAsANoun) {
  expect_both_pipelines({
      {"dolor pos operatorio; hemorragia pos parto", "Dolor posoperatorio; hemorragia posparto"},
      {"en el pos operatorio inmediato", "En el posoperatorio inmediato"},
      {"servicios del pos incluidos", "Servicios del POS incluidos"},
      {"en pos de la verdad", "En pos de la verdad"},
      {"pos casa", "Pos casa"},
  });
}

// A name of the eponym list that is also an ordinary Spanish word (broca, graves) is
// written as the name only after a word such as "síndrome" or "afasia", never alone.
TEST(EmbeddedSpeller, EponymsThatAreDictionaryWordsNeedTheirContext) {
  const Speller& spanish = *fixture_speller();
  std::size_t words = 0;
  for (std::string_view line : list_lines(eponym_list_text())) {
    const std::size_t tab = line.find('\t');
    const std::string_view name = line.substr(0, tab);
    if (!spanish.dictionary().check(base::to_lower(name))) continue;
    ++words;
    EXPECT_NE(tab, std::string_view::npos) << name << " needs its context";
  }
  EXPECT_GE(words, 6u);
}

// No word of the clinical and everyday lists said after a medicine is taken into the
// medicine's name. The base speller lacks the clinical words, so most of them are unknown
// there and reach the drug-name search, as a word missing from the dictionary would.
TEST(EmbeddedSpeller, NoListedWordAfterADrugNameIsRemoved) {
  const std::shared_ptr<const Speller> speller = build_base_speller();
  std::vector<std::string_view> words;
  for (const EmbeddedList& list : {clinical_words(), everyday_medicine_names(), local_drug_names(),
                                   EmbeddedList{"", route_list_text()}}) {
    for (std::string_view line : list_lines(list.text)) {
      for (std::string_view word : base::split_words(line.substr(0, line.find('\t')))) {
        words.push_back(word);
      }
    }
  }
  ASSERT_GT(words.size(), 9000u);
  for (const char* drug : {"tramadol", "ketorolaco", "metoclopramida"}) {
    for (std::string_view word : words) {
      const std::string text = std::string(drug) + " " + std::string(word);
      const Tokens corrected = correct_spelling(*speller, tokenize(text));
      // a word may become a name of two ("complegel"), never vanish into the drug's
      ASSERT_GE(corrected.size(), 2u) << text;
      EXPECT_EQ(corrected.front().text, drug) << text;
    }
  }
}

// Accents go only to words the dictionary rejects: the listed plain words it lacks keep
// their spelling, and so does a name written with a capital inside a sentence, while a
// capital at the start of a sentence says nothing about a name.
TEST(EmbeddedSpeller, AccentsLeaveListedPlainWordsAndNames) {
  expect_both_pipelines({
      {"fracturas segmentarias y un defecto segmentario",
       "Fracturas segmentarias y un defecto segmentario"},
      {"el niño estaba solito y la niña solita", "El niño estaba solito y la niña solita"},
      {"habló con el señor Mason ayer", "Habló con el señor Mason ayer"},
      {"Mason llegó tarde", "Masón llegó tarde"},
      {"llegó tarde. Mason también", "Llegó tarde. Masón también"},
      {"dijo que tambien el medico", "Dijo que también el médico"},
      {"dijo que (Tambien) vino", "Dijo que (Tambien) vino"},
  });
}

// The context step writes only what the speller cannot: both spellings of each form are
// words, except those written with their accent everywhere.
TEST(EmbeddedSpeller, ContextAccentFormsAreWordsWithAndWithoutTheirAccent) {
  const Speller& speller = *embedded_speller();
  const auto lines = list_lines(context_accent_list_text());
  ASSERT_GT(lines.size(), 50u);
  for (std::string_view line : lines) {
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string_view::npos) << line;
    const std::string_view bare = line.substr(0, tab);
    const std::string_view rest = line.substr(tab + 1);
    const std::string_view written = rest.substr(0, rest.find('\t'));
    EXPECT_TRUE(is_known_word(speller, written)) << line;
    EXPECT_EQ(strip_accents(written), bare) << line;
    if (written == rest) {
      EXPECT_TRUE(is_known_word(speller, bare)) << line;
    }
  }
}

// Every row of the drug-name list: keyed by its own sound key, sorted by key then name,
// one per key, no combination, and every word of it known to the dictionary.
TEST(EmbeddedSpeller, DrugNamesHoldEveryListRowOnce) {
  const Speller& speller = *embedded_speller();
  const std::vector<DrugName>& names = speller.drug_names();
  ASSERT_GT(names.size(), 1000u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const DrugName& entry = names[i];
    EXPECT_EQ(entry.key, phonetic_key(entry.name)) << entry.name;
    EXPECT_EQ(entry.name.find(" y "), std::string::npos) << entry.name;
    EXPECT_EQ(entry.name.find(" mas "), std::string::npos) << entry.name;
    for (std::string_view word : base::split_words(entry.name)) {
      EXPECT_TRUE(is_known_word(speller, word)) << word << " of " << entry.name;
    }
    if (i > 0) {
      EXPECT_LT(names[i - 1].key, entry.key) << entry.name;
    }
  }
}

// The index's shortcuts (lengths, shared symbol pairs) must find exactly what a plain walk
// over every name finds, for keys near the real ones.
TEST(EmbeddedSpeller, IndexedSearchMatchesAWalkOverEveryName) {
  const Speller& speller = *embedded_speller();
  const std::vector<DrugName>& names = speller.drug_names();
  auto walk = [&](std::string_view key, std::size_t limit) -> std::optional<DrugNameMatch> {
    std::optional<DrugNameMatch> best;
    for (const DrugName& entry : names) {
      const std::size_t distance = edit_distance(entry.key, key);
      if (distance <= limit && (!best || distance < best->distance)) {
        best = DrugNameMatch{distance, entry.name};
      }
    }
    return best;
  };
  std::size_t found = 0;
  for (std::size_t i = 0; i < names.size(); i += 25) {
    const std::string& key = names[i].key;
    const std::string dropped = key.substr(1);
    const std::string swapped = key.size() > 3 ? key.substr(0, 2) + "x" + key.substr(3) : key;
    const std::string grown = key + "os";
    for (const std::string& sought : {key, dropped, swapped, grown}) {
      const std::size_t limit = drug_key_limit(sought.size());
      if (limit == 0) continue;
      const std::optional<DrugNameMatch> want = walk(sought, limit);
      EXPECT_EQ(find_drug_name(speller, sought, limit), want) << sought;
      found += want ? 1 : 0;
    }
  }
  EXPECT_GT(found, names.size() / 25);
}

}  // namespace
}  // namespace talmora::text
