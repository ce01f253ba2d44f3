/*
 * Runs whole processors over the fixture's dictionary and short drug lists, to show that spelling
 * repair and accent restoration work in the right place among the other text steps. The table
 * feeds each dictation to process_dictation and process_text and compares both finished texts. The
 * remaining tests ask a processor which words it knows and watch the correction cache of the one
 * Speller that they all share. SpellerTest empties that cache before each test, so the entry
 * counts below start from zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "speller_fixture.hpp"
#include "talmora/text/pipeline/processor.hpp"

namespace talmora::text {
namespace {

struct PipelineCase {
  const char* dictated;
  const char* dictation;  // process_dictation
  const char* text;       // process_text
};

// GoogleTest finds this overload through the argument's namespace and shows the dictated text for
// a failing row, instead of the struct's raw bytes.
void PrintTo(const PipelineCase& c, std::ostream* os) {
  *os << c.dictated;
}

class SpellerPipelines : public SpellerTest, public ::testing::WithParamInterface<PipelineCase> {};

TEST_P(SpellerPipelines, SpellingAndAccentsTakeTheirPlaceInBothPipelines) {
  const PipelineCase& c = GetParam();
  const Processor processor = build_processor({}, {}, false, fixture_speller());
  EXPECT_EQ(process_dictation(processor, c.dictated), c.dictation);
  EXPECT_EQ(process_text(processor, c.dictated), c.text);
}

// The two expected texts differ only where a mark is spoken: "aceta mino fen punto" ends in "."
// from process_dictation, while process_text keeps the word "punto".
INSTANTIATE_TEST_SUITE_P(
    Cases, SpellerPipelines,
    ::testing::Values(
        PipelineCase{"para cetamol cada ocho horas", "Paracetamol cada 8 horas",
                     "Paracetamol cada 8 horas"},
        PipelineCase{"aceta mino fen punto", "Acetaminofén.", "Acetaminofén punto"},
        PipelineCase{"el medico dijo que tambien", "El médico dijo que también",
                     "El médico dijo que también"},
        // the subject takes its accent before the verb after it is read
        PipelineCase{"el medico le solicito una ecografia al dia siguiente",
                     "El médico le solicitó una ecografía al día siguiente",
                     "El médico le solicitó una ecografía al día siguiente"},
        PipelineCase{"la medula y el icono", "La medula y el icono", "La medula y el icono"},
        PipelineCase{"para el dolor de cabeza", "Para el dolor de cabeza",
                     "Para el dolor de cabeza"},
        // decimals written with a point pass both steps of the Speller
        PipelineCase{"0.5 miligramos de para cetamol", "0.5 miligramos de paracetamol",
                     "0.5 miligramos de paracetamol"},
        PipelineCase{"tomar 0.500 mg de la motrigina", "Tomar 0.500 mg de lamotrigina",
                     "Tomar 0.500 mg de lamotrigina"},
        // "la motrigina" is repaired before spoken commands turn "coma" into a mark
        PipelineCase{"la motrigina coma despues", "Lamotrigina, después",
                     "Lamotrigina coma después"}));

// Words come from an entry's written side and from a template's body, and a capitalised one is
// also known in lower case: "Kwabena" makes "kwabena" known. Without a speller even "casa" is
// unknown.
TEST_F(SpellerTest, ProcessorKnowsTheUsersWords) {
  const Processor plain = build_processor({}, {}, false, fixture_speller());
  const Processor user = build_processor({{"", "Kwabena"}}, {{"nota", "control de Nkrumahx"}},
                                         false, fixture_speller());
  EXPECT_TRUE(processor_is_known_word(plain, "casa"));
  EXPECT_FALSE(processor_is_known_word(plain, "kwabena"));
  EXPECT_TRUE(processor_is_known_word(user, "kwabena"));
  EXPECT_TRUE(processor_is_known_word(user, "Nkrumahx"));
  EXPECT_FALSE(processor_is_known_word(build_processor({}, {}, false, nullptr), "casa"));
}

TEST_F(SpellerTest, EachUsersWordsAreKnownOnlyToTheirOwnProcessor) {
  const Processor ana =
      build_processor({{"", "Kwabenax"}}, {{"nota", "para Ximenezq"}}, false, fixture_speller());
  const Processor luis = build_processor({{"dictado", "Okonkwoz"}}, {}, false, fixture_speller());
  struct Case {
    const char* word;
    bool ana, luis;
  };
  // Capitals are tried in both directions: an entry "Okonkwoz" also answers for "OKONKWOZ", while
  // "casa" comes from the dictionary both processors share.
  for (const Case& c :
       {Case{"Kwabenax", true, false}, Case{"kwabenax", true, false}, Case{"ximenezq", true, false},
        Case{"Okonkwoz", false, true}, Case{"OKONKWOZ", false, true}, Case{"casa", true, true}}) {
    EXPECT_EQ(processor_is_known_word(ana, c.word), c.ana) << c.word;
    EXPECT_EQ(processor_is_known_word(luis, c.word), c.luis) << c.word;
  }
  // Neither user's words reach the shared speller or a processor built after them.
  EXPECT_FALSE(is_known_word(speller(), "kwabenax"));
  EXPECT_FALSE(
      processor_is_known_word(build_processor({}, {}, false, fixture_speller()), "okonkwoz"));
}

TEST_F(SpellerTest, ReleasingAProcessorEmptiesTheSharedCache) {
  {
    // The inner block matters: the processor must be destroyed before the last check, because its
    // release is what empties the cache. The single entry seen inside is the answer for "tambien",
    // stored in the fixture's own cache.
    const Processor processor = build_processor({}, {}, false, fixture_speller());
    EXPECT_EQ(process_dictation(processor, "tambien"), "También");
    EXPECT_EQ(speller().correction_cache().size(), 1u);
  }
  EXPECT_EQ(speller().correction_cache().size(), 0u);
}

}  // namespace
}  // namespace talmora::text
