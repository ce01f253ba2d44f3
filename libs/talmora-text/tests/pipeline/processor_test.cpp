/*
 * Runs whole texts through the two pipelines of a Processor: process_dictation, which obeys spoken
 * commands, punctuation words and templates, and process_text, which leaves them as words. Both
 * share the dictionary, spelling, number, accent and heading steps. The first tests use no
 * speller, so their expected texts depend on the other steps alone. The later ones plug in a
 * RecordingSpeller, whose log shows where the spelling steps run, when a private speller copy is
 * made and when its cache is cleared.
 */
#include "talmora/text/pipeline/processor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "token_notation.hpp"

namespace talmora::text {
namespace {

struct PipelineCase {
  std::string text;
  std::string dictation;   // process_dictation
  std::string transcript;  // process_text
};

// Failure messages show the input text instead of a dump of all three strings.
void PrintTo(const PipelineCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.text);
}

class Pipelines : public testing::TestWithParam<PipelineCase> {
 protected:
  // The arguments are user entries, templates, the law flag and the speller. GoogleTest creates a
  // new fixture for each case, so no processor is shared between cases.
  Processor processor = build_processor({}, {{"control", "Texto de control."}}, false, nullptr);
};

TEST_P(Pipelines, DictationAndTranscriptOfTheSameWords) {
  EXPECT_EQ(process_dictation(processor, GetParam().text), GetParam().dictation);
  EXPECT_EQ(process_text(processor, GetParam().text), GetParam().transcript);
}

// The expected pairs reveal step order. In "resuelve dos puntos" dictation must read the command
// before numbers are converted, or it would get "2 puntos" as the transcript does. "punto aparte"
// is first rewritten to "punto y aparte" by the dictionary, as the transcript shows; dictation
// then makes it a stop and a paragraph, and the stop is not rendered at the start of the text. An
// e-mail address keeps its inner "punto" from becoming a sentence end.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pipelines,
    testing::Values(
        // spoken commands and punctuation words act in dictation only
        PipelineCase{"hola punto y aparte adiós", "Hola.\n\nAdiós", "Hola punto y aparte adiós"},
        PipelineCase{"hola punto y seguido adiós", "Hola. Adiós", "Hola punto adiós"},
        PipelineCase{"fiebre coma tos", "Fiebre, tos", "Fiebre coma tos"},
        PipelineCase{"el punto de vista", "El. De vista", "El punto de vista"},
        PipelineCase{"primera frase. segunda frase borra eso", "Primera frase.",
                     "Primera frase. Segunda frase borra eso"},
        // templates in dictation only
        PipelineCase{"plantilla control hoy", "Texto de control. Hoy", "Plantilla control hoy"},
        // dictionary layers, e-mail addresses, numbers and headings in both
        PipelineCase{"punto aparte primero de mayo", "\n\n1.º de mayo",
                     "Punto y aparte 1.º de mayo"},
        PipelineCase{"pre eclampsia con tensión arterial ciento cincuenta sobre noventa",
                     "Preeclampsia con tensión arterial 150/90 mmHg",
                     "Preeclampsia con tensión arterial 150/90 mmHg"},
        PipelineCase{"losartan cincuenta miligramos cada doce horas",
                     "Losartán 50 mg cada 12 horas", "Losartán 50 mg cada 12 horas"},
        PipelineCase{"escribir a ana arroba clinica punto com punto", "Escribir a ana@clinica.com.",
                     "Escribir a ana@clinica.com punto"},
        PipelineCase{"resuelve dos puntos nuevo párrafo primero punto se ordena el pago según la "
                     "ley cien de mil novecientos noventa y tres",
                     "RESUELVE:\n\nPRIMERO. Se ordena el pago según la Ley 100 de 1993",
                     "Resuelve 2 puntos nuevo párrafo primero punto se ordena el pago según la "
                     "Ley 100 de 1993"},
        PipelineCase{"dosis de 1.5 mg", "Dosis de 1.5 mg", "Dosis de 1.5 mg"},
        PipelineCase{"dosis de 0.500 mg", "Dosis de 0.500 mg", "Dosis de 0.500 mg"},
        PipelineCase{"milig", "Miligramos", "Miligramos"}, PipelineCase{"", "", ""},
        PipelineCase{" \n\n ", "\n\n", "\n\n"}));

// Several layers can hold the same spoken form, and these cases show which one takes effect.
// Without entries "pre eclampsia" gives "Preeclampsia"; a user entry for the same words gives
// "Pre-eclampsia". The law flag changes which specialty comes first, not which ones are loaded.
TEST(LayerPriority, UserThenSpecialtyThenGeneral) {
  struct Case {
    std::vector<UserEntry> entries;
    bool is_law;
    std::string text, dictation;
  };
  std::vector<Case> cases = {
      {{}, false, "pre eclampsia", "Preeclampsia"},
      {{{"pre eclampsia", "pre-eclampsia"}}, false, "pre eclampsia", "Pre-eclampsia"},
      {{}, true, "e ese de", "E. S. D."},
      // the other specialty still applies, below the own one
      {{}, true, "losartan", "Losartán"},
      {{}, false, "ante la corte suprema de justicia", "Ante la Corte Suprema de Justicia"},
      // a written-only entry fixes the word's capitals
      {{{"", "Losartán"}}, false, "LOSARTÁN y losartán", "Losartán y Losartán"},
      // the user's spoken form beats the abbreviation and eponym layers below the general one
      {{{"ph", "PH"}, {"signo de murphy", "signo M"}},
       false,
       "ph y signo de murphy",
       "PH y signo M"},
      {{}, true, "ph y signo de murphy", "pH y signo de Murphy"},
      // the user's spoken form beats the general layer
      {{{"punto seguido", "y sigue"}}, false, "a punto seguido b", "A y sigue b"},
      // an entry that reads as a comment line has no effect
      {{{"#losartan", "x"}}, false, "#losartan losartan", "#losartan losartán"},
      {{{"", "#Nota"}}, false, "#nota", "#nota"},
  };
  for (const auto& c : cases) {
    Processor p = build_processor(c.entries, {}, c.is_law, nullptr);
    EXPECT_EQ(process_dictation(p, c.text), c.dictation) << c.text;
  }
}

TEST(Processor, TemplatesAreCleanedBeforeCompiling) {
  // Of three templates one remains: the first has a name made up of just the command word, and the
  // second has no text. The empty " Alta " does not block the later "Alta", although both names
  // reduce to the same word.
  Processor p = build_processor({}, {{"Plantilla", "sin nombre"}, {" Alta ", ""}, {"Alta", "Sí."}},
                                false, nullptr);
  // Stops the test here if the list is empty, since the next line reads element 0.
  ASSERT_EQ(p.templates().size(), 1u);
  EXPECT_EQ(p.templates()[0].name_words, std::vector<std::string>{"alta"});
  EXPECT_EQ(processor_find_template(p, {"plantilla"}, 1), 0u);
  EXPECT_EQ(process_dictation(p, "plantilla alta"), "Sí.");
}

TEST(Processor, EntryPointsWithoutASpeller) {
  Processor p = build_processor({}, {}, false, nullptr);
  // With a null speller the query answers false for words and digits alike instead of failing.
  EXPECT_FALSE(processor_is_known_word(p, "casa"));
  EXPECT_FALSE(processor_is_known_word(p, "123"));
  EXPECT_EQ(processor_find_template(p, {"plantilla", "x"}, 1), 1u);
  // Case and attached punctuation are ignored, and no processor is needed for this check.
  EXPECT_TRUE(text_has_erase_command({"Borra,", "eso."}));
  EXPECT_FALSE(text_has_erase_command({"borra", "esto"}));
}

// Records what each spelling step received and marks the words it touched, so the
// tests can see where in the pipelines the steps run.
class RecordingSpeller : public SpellingService {
 public:
  // Held by shared_ptr so that the base speller and its copies write to one log, which the test
  // can still read after the processors are gone. The mutex guards calls; the two counters are
  // atomic and need no lock.
  struct Log {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::atomic<int> copies{0};
    std::atomic<int> clears{0};
  };
  explicit RecordingSpeller(std::shared_ptr<Log> log, std::string name = "base")
      : log_(std::move(log)), name_(std::move(name)) {}

  // The three steps return their tokens unchanged, so what a later step receives was shaped by the
  // pipeline and not by this double.
  Tokens correct_spelling(Tokens tokens) const override { return record("spelling", tokens); }
  Tokens restore_word_accents(Tokens tokens) const override { return record("words", tokens); }
  Tokens restore_context_accents(Tokens tokens) const override { return record("context", tokens); }
  bool is_known_word(std::string_view word) const override { return word == "conocida"; }
  // Ignores the words and templates it is given. The new object shares the log but is named
  // "copy", which lets a test tell it from the base speller.
  std::shared_ptr<const SpellingService> with_user_words(
      const std::vector<UserEntry>&, const std::vector<Template>&) const override {
    ++log_->copies;
    return std::make_shared<RecordingSpeller>(log_, "copy");
  }
  void clear_correction_cache() const override { ++log_->clears; }

  const std::string& name() const { return name_; }

 private:
  // Can be const because it changes the log through the pointer, not the speller itself. Entries
  // have the form "step: notation", in call order.
  Tokens record(const std::string& step, const Tokens& tokens) const {
    std::lock_guard lock(log_->mutex);
    log_->calls.push_back(step + ": " + notation(tokens));
    return tokens;
  }
  std::shared_ptr<Log> log_;
  std::string name_;
};

TEST(ProcessorSpeller, StepsRunWhereThePipelinesPlaceThem) {
  auto log = std::make_shared<RecordingSpeller::Log>();
  Processor p = build_processor({}, {}, false, std::make_shared<RecordingSpeller>(log));
  // Each part leaves a trace of one step: "pre eclampsia" of the dictionary, "dos miligramos" of
  // number conversion, "punto y aparte" of commands, and "primero: borra eso" of erasing, which
  // removes everything after the paragraph in dictation.
  const std::string text = "pre eclampsia dos miligramos punto y aparte primero: borra eso";

  process_dictation(p, text);
  // spelling sees dictionary output with command words still words; accents see the
  // finished tokens before legal headings
  EXPECT_EQ(log->calls, (std::vector<std::string>{
                            "spelling: preeclampsia | dos | miligramos | punto | y | aparte | "
                            "primero | [:] | borra | eso",
                            "words: preeclampsia | 2 | [mg] | [.] | ¶",
                            "context: preeclampsia | 2 | [mg] | [.] | ¶",
                        }));
  // Without this the transcript's three entries would be compared together with the three from
  // dictation.
  log->calls.clear();
  process_text(p, text);
  EXPECT_EQ(log->calls, (std::vector<std::string>{
                            "spelling: preeclampsia | dos | miligramos | punto | y | aparte | "
                            "primero | [:] | borra | eso",
                            "words: preeclampsia | 2 | [mg] | punto | y | aparte | primero | [:] "
                            "| borra | eso",
                            "context: preeclampsia | 2 | [mg] | punto | y | aparte | primero | "
                            "[:] | borra | eso",
                        }));
  EXPECT_TRUE(processor_is_known_word(p, "conocida"));
  EXPECT_FALSE(processor_is_known_word(p, "otra"));
}

TEST(ProcessorSpeller, UserWordsGetAPrivateCopyAndDroppingClearsTheCache) {
  auto log = std::make_shared<RecordingSpeller::Log>();
  auto base = std::make_shared<RecordingSpeller>(log);

  {
    // The law flag alone does not call for a private speller; with no entries and no templates the
    // base object itself is used.
    Processor shared = build_processor({}, {}, true, base);
    EXPECT_EQ(shared.speller(), base);
    EXPECT_EQ(log->copies, 0);
    Processor copy = shared;  // a dictation session's copy
    EXPECT_EQ(copy.speller(), base);
    Processor moved = std::move(copy);
    // Copying and moving leave the cache alone; clearing happens when a processor that holds a
    // speller goes away.
    EXPECT_EQ(log->clears, 0);
  }
  EXPECT_EQ(log->clears, 2);  // `shared` and `moved`; the moved-from copy holds nothing

  // One round has just an entry, the other just a template, so each is shown to be enough to
  // trigger a copy.
  for (const auto& [entries, templates] :
       std::vector<std::pair<std::vector<UserEntry>, std::vector<Template>>>{
           {{{"", "Losartán"}}, {}}, {{}, {{"alta", "Texto."}}}}) {
    Processor p = build_processor(entries, templates, false, base);
    ASSERT_NE(p.speller(), nullptr);
    // Casting to a reference throws if the type is wrong, and the check above keeps a null pointer
    // from being dereferenced.
    EXPECT_EQ(dynamic_cast<const RecordingSpeller&>(*p.speller()).name(), "copy");
  }
  EXPECT_EQ(log->copies, 2);

  Processor a = build_processor({}, {}, false, base);
  Processor b = build_processor({}, {}, false, nullptr);
  // Taken as a baseline because the processors destroyed in the loop have already raised the
  // counter.
  int before = log->clears;
  a = b;  // replacing a processor drops the old one
  // Exactly one more: the old a held the base speller, while b holds none and so adds no clear.
  EXPECT_EQ(log->clears, before + 1);
  EXPECT_EQ(a.speller(), nullptr);
}

}  // namespace
}  // namespace talmora::text
