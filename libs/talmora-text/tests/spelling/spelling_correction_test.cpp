#include "talmora/text/spelling/spelling_correction.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../pipeline/token_notation.hpp"
#include "speller_fixture.hpp"
#include "talmora/text/spelling/accent_restoration.hpp"

namespace talmora::text {
namespace {

struct CorrectionCase {
  const char* dictated;
  const char* corrected;  // token notation
};

void PrintTo(const CorrectionCase& c, std::ostream* os) {
  *os << c.dictated;
}

class CorrectSpelling : public SpellerTest, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(CorrectSpelling, RepairsSplitAndMisheardDrugNamesOnly) {
  const CorrectionCase& c = GetParam();
  EXPECT_EQ(notation(correct_spelling(speller(), tokenize(c.dictated))), c.corrected);
}

INSTANTIATE_TEST_SUITE_P(
    DrugNames, CorrectSpelling,
    ::testing::Values(
        // a stop word that is really the first syllable joins the next word
        CorrectionCase{"para cetamol", "paracetamol"},
        CorrectionCase{"la motrigina", "lamotrigina"}, CorrectionCase{"los artan", "losartán"},
        CorrectionCase{"a moxicilina", "amoxicilina"},
        // a run of up to three unknown pieces becomes one name
        CorrectionCase{"aceta mino fen", "acetaminofén"},
        CorrectionCase{"tome aceta mino fen cada", "tome | acetaminofén | cada"},
        // a misheard single word, whatever its case, takes the list's spelling
        CorrectionCase{"ketiapina", "quetiapina"}, CorrectionCase{"Losartan", "losartán"},
        CorrectionCase{"dar losartan, 50", "dar | losartán | [,] | 50"},
        // a short known word stays when the match after it is as good
        CorrectionCase{"ya moxicilina", "ya | amoxicilina"}));

INSTANTIATE_TEST_SUITE_P(
    LeftAlone, CorrectSpelling,
    ::testing::Values(
        // known words are never replaced, even when they sound like a drug
        CorrectionCase{"para el dolor de cabeza", "para | el | dolor | de | cabeza"},
        CorrectionCase{"para cetáceos", "para | cetáceos"},
        CorrectionCase{"paracetamol y tramadol", "paracetamol | y | tramadol"},
        CorrectionCase{"la casa es grande", "la | casa | es | grande"},
        // o, y, no, con and sin never join the next word
        CorrectionCase{"sin fomicina", "sin | fomicina"},
        // a number word, punctuation, a hyphen or a digit ends a run
        CorrectionCase{"dos cetamol", "dos | cetamol"},
        CorrectionCase{"para, cetamol", "para | [,] | cetamol"},
        CorrectionCase{"para-cetamol", "para-cetamol"},
        CorrectionCase{"b12 cetamol", "b12 | cetamol"},
        // ordinary misspellings are not this step's business
        CorrectionCase{"el pasiente tiene fiebre", "el | pasiente | tiene | fiebre"},
        // keys shorter than six never match
        CorrectionCase{"trama", "trama"}, CorrectionCase{"", ""}));

// A drug name never swallows a word said beside it: routes and insulin types are never
// corrected, and a run is replaced only when the name needs each of its words.
INSTANTIATE_TEST_SUITE_P(
    KeepsEveryWordSaid, CorrectSpelling,
    ::testing::Values(CorrectionCase{"tramadol vo cada", "tramadol | vo | cada"},
                      CorrectionCase{"paracetamol iv", "paracetamol | iv"},
                      CorrectionCase{"im quetiapina", "im | quetiapina"},
                      CorrectionCase{"insulina nph", "insulina | nph"},
                      CorrectionCase{"tramadol hdl", "tramadol | hdl"},
                      CorrectionCase{"inr paracetamol", "inr | paracetamol"},
                      CorrectionCase{"ketiapina sc", "quetiapina | sc"},
                      // pieces that together make one name still join
                      CorrectionCase{"aceta mino fen iv", "acetaminofén | iv"},
                      CorrectionCase{"insulina glarjina", "insulina | glargina"},
                      CorrectionCase{"parace tamol", "paracetamol"}));

TEST_F(SpellerTest, SuggestionReportsDistanceAndRunLength) {
  const Tokens tokens = tokenize("aceta mino fen");
  EXPECT_EQ(suggest_correction(speller(), tokens, 0), (SpellingMatch{0, 3, "acetaminofén"}));
  EXPECT_EQ(suggest_correction(speller(), tokens, 2), std::nullopt);
  EXPECT_EQ(suggest_correction(speller(), tokens, 3), std::nullopt);  // past the end
}

TEST(JoinableWord, OnlyPlainWordsThatAreNotStopOrNumberWords) {
  struct Case {
    Token token;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {Token::word("Cetamol"), "cetamol"}, {Token::word("ÁCIDO"), "ácido"},
      {Token::word("para"), std::nullopt}, {Token::word("Párrafo"), std::nullopt},
      {Token::word("mil"), std::nullopt},  {Token::word("veintidós"), std::nullopt},
      {Token::word("b12"), std::nullopt},  {Token::word("l-tiroxina"), std::nullopt},
      {Token::punct(","), std::nullopt},   {Token::literal("cetamol"), std::nullopt},
      {Token::word("iv"), std::nullopt},   {Token::word("NPH"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(joinable_word(c.token), c.want) << c.token.text;
}

// One Speller serves every dictation: two threads correcting and accenting at once must
// each get the answer a lone thread gets.
TEST_F(SpellerTest, TwoThreadsCorrectAtOnce) {
  const std::vector<std::string> inputs = {"para cetamol y la motrigina tambien",
                                           "aceta mino fen segun el medico",
                                           "los artan y ketiapina despues"};
  const std::vector<std::string> expected = {"paracetamol | y | lamotrigina | también",
                                             "acetaminofén | según | el | médico",
                                             "losartán | y | quetiapina | después"};
  auto process = [&](const std::string& text) {
    const Speller& s = speller();
    return notation(
        restore_context_accents(s, restore_word_accents(s, correct_spelling(s, tokenize(text)))));
  };
  auto work = [&](std::size_t offset, std::vector<std::string>& got) {
    for (int round = 0; round < 20; ++round) {
      for (std::size_t k = 0; k < inputs.size(); ++k) {
        const std::size_t i = (k + offset) % inputs.size();
        got.push_back(process(inputs[i]));
        if (round % 5 == 0) clear_correction_cache(speller());
      }
    }
  };
  std::vector<std::string> first, second;
  {
    std::jthread a(work, 0, std::ref(first));
    std::jthread b(work, 1, std::ref(second));
  }
  ASSERT_EQ(first.size(), 60u);
  ASSERT_EQ(second.size(), 60u);
  for (std::size_t n = 0; n < first.size(); ++n) {
    EXPECT_EQ(first[n], expected[n % inputs.size()]);
    EXPECT_EQ(second[n], expected[(n + 1) % inputs.size()]);
  }
}

}  // namespace
}  // namespace talmora::text
