/*
 * Checks how text is fitted to the place where the caret stands. A typist is built with a small
 * fake speller, or with none, and caret_context gives it the text before the caret. The tests then
 * look at the prefix and capital flag, at the first letter from adjust_first_letter, or at the
 * whole edit from plan_typing. The context is set before those last two calls, since their
 * expected results depend on it.
 */
#include "talmora/core/typist/typist.hpp"

#include <gtest/gtest.h>

#include <set>

#include "talmora/base/loopback_port.hpp"

namespace talmora::core {
namespace {

// A speller that knows a fixed set of words and corrects nothing.
class KnownWords final : public text::SpellingService {
 public:
  explicit KnownWords(std::set<std::string> words) : words_(std::move(words)) {}
  // The three correction steps hand the tokens back unchanged, so no changed word in a result is a
  // spelling correction.
  text::Tokens correct_spelling(text::Tokens tokens) const override { return tokens; }
  text::Tokens restore_word_accents(text::Tokens tokens) const override { return tokens; }
  text::Tokens restore_context_accents(text::Tokens tokens) const override { return tokens; }
  bool is_known_word(std::string_view word) const override {
    // The match is exact and case counts: with the set used below, "presenta" is known and
    // "Presenta" is not.
    return words_.count(std::string(word)) > 0;
  }
  std::shared_ptr<const text::SpellingService> with_user_words(
      const std::vector<text::UserEntry>&, const std::vector<text::Template>&) const override {
    // Both arguments are ignored; the copy knows the same words, so a processor that swaps in this
    // speller still finds them.
    return std::make_shared<KnownWords>(words_);
  }
  void clear_correction_cache() const override {}

 private:
  std::set<std::string> words_;
};

Typist typist_with_speller() {
  auto speller = std::make_shared<KnownWords>(std::set<std::string>{"presenta", "doctor"});
  return Typist(text::build_processor({}, {}, false, speller));
}

// A before of none stands for a caret text that could not be read, and is expected to act like an
// empty field: no space, and a capital.
struct ContextCase {
  std::optional<std::string> before;
  std::string prefix;
  bool capitalise;
};

class CaretContext : public testing::TestWithParam<ContextCase> {};

TEST_P(CaretContext, SpaceAndSentenceStartFromTheTextBeforeTheCaret) {
  const auto& c = GetParam();
  Typist t = caret_context(typist_with_speller(), c.before);
  EXPECT_EQ(t.prefix, c.prefix);
  EXPECT_EQ(t.capitalise, c.capitalise);
}

// The space and the capital vary independently, so all four combinations appear: "Hola." gives
// both, "¿" only the capital, "el paciente" only the space, "(" neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaretContext,
    testing::Values(
        // start of the field, or only white space before the caret
        ContextCase{std::nullopt, "", true}, ContextCase{"", "", true},
        ContextCase{"  \t", "", true},
        // after a full stop, with and without its space; other sentence ends
        ContextCase{"Hola.", " ", true}, ContextCase{"Hola. ", "", true},
        ContextCase{"¡Ya!", " ", true}, ContextCase{"¿Duele?", " ", true},
        ContextCase{"Fin.\t", "", true},
        // start of a line, possibly indented
        ContextCase{"dijo:\n", "", true}, ContextCase{"dijo:\n  \t", "", true},
        ContextCase{"dijo:\r", "", true},
        // mid-sentence
        ContextCase{"el paciente", " ", false}, ContextCase{"el paciente ", "", false},
        ContextCase{"dosis 5", " ", false}, ContextCase{"(ver nota)", " ", false},
        ContextCase{"a\u00a0", "", false}, ContextCase{"dijo:", " ", false},
        // glue characters take no space; the inverted marks also open a sentence
        ContextCase{"(", "", false}, ContextCase{"[", "", false}, ContextCase{"{", "", false},
        ContextCase{"«", "", false}, ContextCase{"“", "", false}, ContextCase{"\"", "", false},
        ContextCase{"'", "", false}, ContextCase{"bien-", "", false}, ContextCase{"y/", "", false},
        ContextCase{"¿", "", true}, ContextCase{"¡", "", true}));

struct FirstLetterCase {
  std::string before;
  std::string text;
  std::string typed;
};

class FirstLetter : public testing::TestWithParam<FirstLetterCase> {};

TEST_P(FirstLetter, OnlyAKnownCapitalisedFirstWordInsideASentenceIsLowered) {
  const auto& c = GetParam();
  Typist t = caret_context(typist_with_speller(), c.before);
  EXPECT_EQ(adjust_first_letter(t, c.text), c.typed);
}

// Being known in lower case is not enough to lose the capital: "PResenta" has a second one and
// stays as it is. "Bogotá" stays because the speller lacks it. An empty text gets no prefix, not
// even the space that "el paciente" calls for.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstLetter,
    testing::Values(FirstLetterCase{"Fin.", "Presenta", " Presenta"},
                    FirstLetterCase{"", "Presenta", "Presenta"},
                    FirstLetterCase{"el paciente", "Presenta fiebre.", " presenta fiebre."},
                    FirstLetterCase{"según el", "Doctor López dijo", " doctor López dijo"},
                    FirstLetterCase{"según el ", "Doctor", "doctor"},
                    FirstLetterCase{"vive en", "Bogotá", " Bogotá"},
                    FirstLetterCase{"afiliado a la", "EPS", " EPS"},
                    FirstLetterCase{"el", "PResenta", " PResenta"},
                    FirstLetterCase{"el señor", "McArthur", " McArthur"},
                    FirstLetterCase{"y", "¿Presenta?", " ¿Presenta?"},
                    FirstLetterCase{"dosis", "5 mg", " 5 mg"},
                    FirstLetterCase{"(", "Presenta", "presenta"},
                    FirstLetterCase{"el paciente", "", ""}));

TEST(Typist, WithoutASpellerTheFirstWordKeepsItsCapital) {
  Typist t = caret_context(Typist(text::build_processor({}, {}, false, nullptr)), "el paciente");
  EXPECT_EQ(adjust_first_letter(t, "Presenta"), " Presenta");
}

// The spoken "punto" becomes a full stop joined to the word before it. The typed field must match
// the edit, prefix included, and no words must leave it empty.
TEST(Typist, PlansTheFinishedTextOrNothing) {
  Typist t = caret_context(typist_with_speller(), "el paciente");
  auto edit = plan_typing(t, {"presenta", "fiebre", "punto"});
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->text, " presenta fiebre.");
  EXPECT_EQ(t.typed, " presenta fiebre.");

  Typist empty = caret_context(typist_with_speller(), "el paciente");
  EXPECT_FALSE(plan_typing(empty, {}));
  EXPECT_EQ(empty.typed, "");
}

// The test starts no server on the chosen port, so nothing there answers the client within its 400
// ms. The processed text must still come out, with the space and capital that "Hola." calls for.
TEST(Typist, AnUnreachableLanguageToolServerStillTypesTheProcessedText) {
  auto port = base::pick_loopback_port();
  ASSERT_TRUE(port.ok()) << port.error().message;
  Typist t = attach_languagetool(
      typist_with_speller(), text::new_languagetool_client(*port, std::chrono::milliseconds(400)));
  t = caret_context(std::move(t), "Hola.");
  auto edit = plan_typing(t, {"fiebre", "coma", "tos"});
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->text, " Fiebre, tos");
}

}  // namespace
}  // namespace talmora::core
