#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "talmora/text/pipeline/token.hpp"
#include "token_notation.hpp"

namespace talmora::text {
namespace {

struct TokenizeCase {
  std::string text;
  std::string tokens;  // notation of the expected tokens
};

void PrintTo(const TokenizeCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.text);
}

class Tokenize : public testing::TestWithParam<TokenizeCase> {};

TEST_P(Tokenize, SplitsIntoTokens) {
  EXPECT_EQ(notation(tokenize(GetParam().text)), GetParam().tokens) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tokenize,
    testing::Values(
        // marks peel off both ends of a word, in their written order
        TokenizeCase{"hola,   mundo.", "hola | [,] | mundo | [.]"},
        TokenizeCase{"(nota)", "[(] | nota | [)]"}, TokenizeCase{"etc...", "etc | [.] | [.] | [.]"},
        TokenizeCase{"¿«qué?»", "[¿] | [«] | qué | [?] | [»]"},
        TokenizeCase{"\"sí\"", "[\"] | sí | [\"]"},
        TokenizeCase{"“Cita” más", "[“] | Cita | [”] | más"},
        // a broken or overlong encoding of a mark is no mark
        TokenizeCase{"\xE0\x82\xA1hola\xC2", "\xE0\x82\xA1hola\xC2"},
        // marks inside a word stay in it
        TokenizeCase{"3.5 1.º paquetes/año e.g.", "3.5 | 1.º | paquetes/año | e.g | [.]"},
        // a word made of marks only
        TokenizeCase{"tipo , dos", "tipo | [,] | dos"},
        // paragraphs and line breaks
        TokenizeCase{"a\n\nb", "a | ¶ | b"}, TokenizeCase{"a\n\n\n\nb", "a | ¶ | ¶ | b"},
        TokenizeCase{"a\n\n\nb", "a | ¶ | ↵ | b"}, TokenizeCase{"a\nb", "a | ↵ | b"},
        TokenizeCase{"a\r\n\r\nb", "a | ↵ | ↵ | b"}, TokenizeCase{"\n", "↵"},
        TokenizeCase{"\n\n", "¶"},
        // every Unicode white space separates words; blank texts give nothing
        TokenizeCase{"uno\u00A0dos\u2003tres\u3000cuatro", "uno | dos | tres | cuatro"},
        TokenizeCase{" \t \u00A0", ""}, TokenizeCase{"", ""}));

struct RenderCase {
  std::string text;
  std::string rendered;
};

void PrintTo(const RenderCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.text);
}

class Render : public testing::TestWithParam<RenderCase> {};

TEST_P(Render, TokenizedTextRendersFinished) {
  EXPECT_EQ(render_tokens(tokenize(GetParam().text)), GetParam().rendered) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Render,
    testing::Values(
        // capitals at sentence starts, also behind opening marks
        RenderCase{"hola,   mundo.", "Hola, mundo."}, RenderCase{"¿qué tal?", "¿Qué tal?"},
        RenderCase{"¡hola!", "¡Hola!"}, RenderCase{"«bien»", "«Bien»"},
        RenderCase{"(nota)", "(Nota)"}, RenderCase{"x (nota)", "X (nota)"},
        RenderCase{"a: b", "A: b"}, RenderCase{"uno. dos? tres! cuatro", "Uno. Dos? Tres! Cuatro"},
        // repeated and clashing marks
        RenderCase{"etc...", "Etc."}, RenderCase{"hola?!", "Hola?!"},
        RenderCase{"uno, . dos", "Uno. Dos"}, RenderCase{"a ? . b", "A?. B"},
        RenderCase{"uno ,, dos", "Uno, dos"}, RenderCase{"si !!", "Si!!"},
        RenderCase{"uno. , dos", "Uno. Dos"},
        // marks that open the text
        RenderCase{", . hola", "Hola"}, RenderCase{": hola", ": Hola"},
        // paragraphs get a period, line breaks and the end do not
        RenderCase{"a\n\nb", "A.\n\nB"}, RenderCase{"a\n\n\n\nb", "A.\n\nB"},
        RenderCase{"a\n\n\nb", "A.\n\n\nB"}, RenderCase{"a\nb", "A\nB"}, RenderCase{"a\n", "A\n"},
        RenderCase{"\n\nhola", "\n\nHola"}, RenderCase{"hola\n\n", "Hola.\n\n"},
        RenderCase{"hola ”\n\n", "Hola”.\n\n"}, RenderCase{"hola (\n\n", "Hola (.\n\n"},
        RenderCase{"hola :\n\n", "Hola:\n\n"}, RenderCase{"hola ?\n\n", "Hola?\n\n"},
        RenderCase{"hola ,\n\nb", "Hola.\n\nB"}, RenderCase{"a\n, b", "A\nB"},
        RenderCase{"a\n\n. b", "A.\n\nB"},
        // blank inputs
        RenderCase{"", ""}, RenderCase{" \t ", ""}, RenderCase{"\n", "\n"},
        RenderCase{"\n\n", "\n\n"}));

TEST(Render, QuotesGlueToTheWordsTheyEnclose) {
  struct Case {
    std::string text, rendered;
  };
  std::vector<Case> cases = {
      {"dijo “ sí ”", "Dijo “sí”"},
      {"dijo \" sí \"", "Dijo \"sí\""},
      {"refiere \" como un corrientazo \" .", "Refiere \"como un corrientazo\"."},
      // each straight quote opens or closes in turn, again in a new paragraph
      {"\" a \" y \" b \" c", "\"A\" y \"b\" c"},
      {"\" a\n\n\" b \"", "\"A.\n\n\"B\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render_tokens(tokenize(c.text)), c.rendered) << c.text;
  }
}

TEST(Render, LiteralsDecideTheirOwnSpacingAndCapitals) {
  struct Case {
    Tokens tokens;
    std::string rendered;
  };
  std::vector<Case> cases = {
      // a literal that ends a sentence swallows the mark after it and capitalises
      {{Token::literal("Texto de control."), Token::punct("."), Token::word("hoy")},
       "Texto de control. Hoy"},
      {{Token::literal("Nota:  "), Token::punct(","), Token::word("hoy")}, "Nota:   hoy"},
      // a literal that ends with LF glues the next token and capitalises it
      {{Token::word("ver"), Token::literal("línea\n"), Token::word("hoy")}, "Ver línea\nHoy"},
      // a literal at the start is capitalised like a word; inside a sentence it is not
      {{Token::literal("ana@ejemplo.co"), Token::word("escribe")}, "Ana@ejemplo.co escribe"},
      {{Token::word("a"), Token::literal("ana@ejemplo.co")}, "A ana@ejemplo.co"},
      // a paragraph after a literal gets no period
      {{Token::literal("fin"), Token::paragraph(), Token::word("otro")}, "Fin\n\nOtro"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(render_tokens(c.tokens), c.rendered) << notation(c.tokens);
}

TEST(CapitalizeFirst, UsesTheFullUpperCaseMapping) {
  struct Case {
    std::string in, out;
  };
  for (const auto& c : std::vector<Case>{{"ßa", "SSa"},
                                         {"éxito", "Éxito"},
                                         {"ñandú", "Ñandú"},
                                         {"ǆemal", "Ǆemal"},
                                         {"1.º", "1.º"},
                                         {"Ya", "Ya"},
                                         {"", ""}}) {
    EXPECT_EQ(capitalize_first(c.in), c.out);
  }
}

// Large lists of one pipeline run reuse the buffers of the lists freed before them (a
// shorter list too, and one of another scope nested inside), each with its own contents.
TEST(TokenBuffers, ALargeListFreedInARunServesTheNext) {
  const std::size_t large = detail::kLargeTokenBuffer / sizeof(Token) + 10;
  const auto filled = [](std::size_t count, const char* text) {
    Tokens tokens;
    tokens.reserve(count);
    for (std::size_t i = 0; i < count; ++i) tokens.push_back(Token::word(text));
    return tokens;
  };
  const TokenBufferScope run;
  const Token* first = nullptr;
  {
    Tokens tokens = filled(large * 2, "uno");
    first = tokens.data();
  }
  Tokens second = filled(large, "dos");
  EXPECT_EQ(second.data(), first);
  {
    const TokenBufferScope nested;
    Tokens third = filled(large, "tres");
    EXPECT_NE(third.data(), second.data());
    EXPECT_EQ(third.back(), Token::word("tres"));
  }
  EXPECT_EQ(second.size(), large);
  EXPECT_EQ(second.front(), Token::word("dos"));
  EXPECT_EQ(second.back(), Token::word("dos"));
}

}  // namespace
}  // namespace talmora::text
