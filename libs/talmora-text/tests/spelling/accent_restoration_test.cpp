#include "talmora/text/spelling/accent_restoration.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../pipeline/token_notation.hpp"
#include "speller_fixture.hpp"
#include "talmora/text/spelling/spell_dictionary.hpp"

namespace talmora::text {
namespace {

struct AccentCase {
  const char* dictated;
  const char* restored;  // token notation
};

void PrintTo(const AccentCase& c, std::ostream* os) {
  *os << c.dictated;
}

class WordAccents : public SpellerTest, public ::testing::WithParamInterface<AccentCase> {};

TEST_P(WordAccents, UnknownWordsTakeTheEnginesAccentedSpelling) {
  const AccentCase& c = GetParam();
  EXPECT_EQ(notation(restore_word_accents(speller(), tokenize(c.dictated))), c.restored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordAccents,
    ::testing::Values(AccentCase{"tambien", "también"},
                      AccentCase{"Tambien", "También"},  // the dictated capitals stay
                      AccentCase{"TAMBIEN", "TAMBIEN"},  // all capitals: an acronym, perhaps
                      AccentCase{"despues del almuerzo", "después | del | almuerzo"},
                      // a diaeresis may come with the accent; a proper name's accent is taken too
                      AccentCase{"linguistica", "lingüística"}, AccentCase{"Bogota", "Bogotá"},
                      // fewer than four characters: not this step's business
                      AccentCase{"mas", "mas"},
                      // known words stay, even when an accented form exists
                      AccentCase{"medico publico", "medico | publico"},
                      // a digit, hyphen or dot stops the step
                      AccentCase{"tambien-ya", "tambien-ya"},
                      AccentCase{"tambien.", "también | [.]"}, AccentCase{"tambi.en", "tambi.en"},
                      // a suggestion that changes letters is never taken
                      AccentCase{"cetamol", "cetamol"},
                      AccentCase{"(tambien)", "[(] | también | [)]"}));

class ContextAccents : public SpellerTest, public ::testing::WithParamInterface<AccentCase> {};

TEST_P(ContextAccents, OneAccentAfterAnArticleOrPreposition) {
  const AccentCase& c = GetParam();
  EXPECT_EQ(notation(restore_context_accents(speller(), tokenize(c.dictated))), c.restored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContextAccents,
    ::testing::Values(
        AccentCase{"el medico", "el | médico"}, AccentCase{"la practica", "la | práctica"},
        AccentCase{"un publico", "un | público"},
        AccentCase{"el termino", "el | término"},  // the last letter is never accented
        AccentCase{"El Medico", "El | Médico"}, AccentCase{"para su medico", "para | su | médico"},
        // dual-accent words keep their plain spelling
        AccentCase{"la medula", "la | medula"}, AccentCase{"el icono", "el | icono"},
        AccentCase{"un coctel", "un | coctel"},
        // no accented form in the dictionary
        AccentCase{"el continuo", "el | continuo"},
        // no context word right before
        AccentCase{"medico", "medico"}, AccentCase{"el, medico", "el | [,] | medico"},
        AccentCase{"mi medico", "mi | medico"},
        // a capital after the first letter, or an accent already there
        AccentCase{"el McDonald", "el | McDonald"}, AccentCase{"el médico", "el | médico"},
        AccentCase{"el medico3", "el | medico3"}));

TEST_F(SpellerTest, TwoAccentedFormsLeaveTheWordAlone) {
  // The user's words make both pápayero and papáyero correct: the context cannot choose.
  const auto both = speller_with_user_words(fixture_speller(), {{"", "pápayero papáyero"}}, {});
  EXPECT_EQ(notation(restore_context_accents(*both, tokenize("la papayero"))), "la | papayero");
  const auto one = speller_with_user_words(fixture_speller(), {{"", "papáyero"}}, {});
  EXPECT_EQ(notation(restore_context_accents(*one, tokenize("la papayero"))), "la | papáyero");
}

TEST_F(SpellerTest, TwoAccentedSpellingsAreDecidedByTheEngine) {
  // vacío and vació are both words: the engine's suggestion order picks one of them.
  const std::optional<std::string> form = accented_form(speller(), "vacio");
  ASSERT_TRUE(form.has_value());
  EXPECT_TRUE(*form == "vacío" || *form == "vació") << *form;
}

TEST_F(SpellerTest, AccentedFormIsRememberedInTheCache) {
  EXPECT_EQ(accented_form(speller(), "tambien"), "también");
  EXPECT_EQ(speller().correction_cache().lookup("tambien"),
            std::optional<std::optional<std::string>>("también"));
  EXPECT_EQ(accented_form(speller(), "cetamol"), std::nullopt);
  EXPECT_EQ(speller().correction_cache().lookup("cetamol"),
            std::optional<std::optional<std::string>>(std::in_place, std::nullopt));

  // The cache answers before the engine is asked: a stored "none" keeps the word as it is.
  speller().correction_cache().insert("despues", std::nullopt);
  EXPECT_EQ(notation(restore_word_accents(speller(), tokenize("despues"))), "despues");
  clear_correction_cache(speller());
  EXPECT_EQ(notation(restore_word_accents(speller(), tokenize("despues"))), "después");
}

// Where the answer comes from, shown by made-up answers put in the base's cache: a user's
// speller takes the base's answer unless the user's words spell an accented form of the
// word or the engine's suggestions chose between several.
TEST_F(SpellerTest, UserSpellersTakeOnlyAnswersTheirWordsCannotChange) {
  const auto user = speller_with_user_words(fixture_speller(), {{"", "Papáyero"}}, {});
  const CorrectionCache& shared = speller().correction_cache();
  shared.insert("tambien", std::string("tambiénx"));
  shared.insert("papayero", std::nullopt);
  shared.insert("vacio", std::string("vacíox"), true);

  EXPECT_EQ(accented_form(*user, "tambien"), "tambiénx");
  EXPECT_EQ(accented_form(*user, "papayero"), "papáyero");
  const std::optional<std::string> vacio = accented_form(*user, "vacio");
  EXPECT_TRUE(vacio == "vacío" || vacio == "vació") << vacio.value_or("none");
  // A word no cache holds yet is searched once, for every user.
  EXPECT_EQ(accented_form(*user, "despues"), "después");
  EXPECT_EQ(shared.lookup("despues"), std::optional<std::optional<std::string>>("después"));
  EXPECT_EQ(user->correction_cache().size(), 2u);  // papayero and vacio
}

// A user's speller takes the base's accent answers wherever its words cannot change them:
// with the base's cache filled first, it answers every word as a speller of one engine
// holding the user's words, with no cache shared, does.
TEST_F(SpellerTest, SharedAccentAnswersAreTheUsersOwnAnswers) {
  const std::vector<UserEntry> entries = {{"", "Papáyero"},        {"", "kwabéna"}, {"", "Ñandúx"},
                                          {"", "rapídox-tambíen"}, {"", "Despues"}, {"", "medico"},
                                          {"", "Médico"}};
  const auto user = speller_with_user_words(fixture_speller(), entries, {});
  auto whole = fixture_speller()->dictionary().copy();
  ASSERT_TRUE(whole.ok()) << whole.error().message;
  for (const char* word : {"Papáyero", "papáyero", "kwabéna", "Ñandúx", "ñandúx", "rapídox-tambíen",
                           "Despues", "despues", "medico", "Médico", "médico"}) {
    ASSERT_TRUE(whole.value()->add(word)) << word;
  }
  const Speller alone(std::move(whole).value(), fixture_speller()->shared_drug_name_index());

  const char* words[] = {"papayero", "kwabena", "nandux", "ñandux",          "rapidox",
                         "tambien",  "despues", "vacio",  "rapidox-tambien", "arbol",
                         "cancer",   "medico",  "rapido", "Papayero"};
  for (const char* word : words) accented_form(speller(), word);
  for (const char* word : words) {
    EXPECT_EQ(accented_form(*user, word), accented_form(alone, word)) << word;
  }
  // A word the user's words leave alone is remembered for every user, in the base's cache,
  // also when the user's words hold it as it stands ("Despues").
  EXPECT_EQ(user->correction_cache().lookup("despues"), std::nullopt);
  EXPECT_NE(user->correction_cache().lookup("medico"), std::nullopt);
  EXPECT_NE(user->correction_cache().lookup("papayero"), std::nullopt);
}

}  // namespace
}  // namespace talmora::text
