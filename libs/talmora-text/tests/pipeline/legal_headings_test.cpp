/*
 * Feeds short Spanish texts and hand-built token lists through format_legal_headings and compares
 * the results in a compact notation: words stand bare, punctuation in [ ], literals in { }, ↵ is a
 * line break and ¶ a paragraph. Two rules show in the expected values: a heading word goes to full
 * capitals at the start of a line before certain marks, and a citation word gets one capital
 * before a number. The parameterized cases also require the token count and kinds to stay as they
 * were, since the step changes letter case and nothing else.
 */
#include "talmora/text/pipeline/legal_headings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "token_notation.hpp"

namespace talmora::text {
namespace {

struct HeadingCase {
  std::string text;    // tokenized as dictated
  std::string tokens;  // notation after the step
};

// GoogleTest finds this overload through the argument's namespace and uses it in messages, so a
// failing case is identified by its input text.
void PrintTo(const HeadingCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.text);
}

class LegalHeadings : public testing::TestWithParam<HeadingCase> {};

TEST_P(LegalHeadings, FormatsHeadingsAndCitations) {
  Tokens in = tokenize(GetParam().text);
  Tokens out = format_legal_headings(in);
  EXPECT_EQ(notation(out), GetParam().tokens);
  // This has to end the test on failure, because the loop below indexes out with positions taken
  // from in and would read past its end if a token were dropped.
  ASSERT_EQ(out.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i].kind, in[i].kind);
}

// Position and mark decide together: "falla:" after a paragraph becomes FALLA, but after "el juez"
// it stays as it is. Full stop, comma and colon can each complete a heading at a line start; a
// semicolon or question mark cannot.
INSTANTIATE_TEST_SUITE_P(
    Headings, LegalHeadings,
    testing::Values(HeadingCase{"resuelve:\n\nprimero. se ordena el pago",
                                "RESUELVE | [:] | ¶ | PRIMERO | [.] | se | ordena | el | pago"},
                    HeadingCase{"primero, el paciente", "PRIMERO | [,] | el | paciente"},
                    HeadingCase{"séptimo. x\ndécimo: y\nOctavo. z",
                                "SÉPTIMO | [.] | x | ↵ | DÉCIMO | [:] | y | ↵ | OCTAVO | [.] | z"},
                    HeadingCase{"a\nsegundo: b", "a | ↵ | SEGUNDO | [:] | b"},
                    // after a full stop, an ordinal before a colon opens a numbered point
                    HeadingCase{"a. segundo: b", "a | [.] | SEGUNDO | [:] | b"},
                    HeadingCase{"a. segundo. b", "a | [.] | segundo | [.] | b"},
                    HeadingCase{"x\n\nFalla: y", "x | ¶ | FALLA | [:] | y"},
                    HeadingCase{"el juez falla: y", "el | juez | falla | [:] | y"},
                    // no heading: wrong mark, no mark, or not the whole word
                    HeadingCase{"primero; a", "primero | [;] | a"},
                    HeadingCase{"primero? a", "primero | [?] | a"},
                    HeadingCase{"primero a", "primero | a"}, HeadingCase{"primero", "primero"},
                    HeadingCase{"primero\n\n", "primero | ¶"},
                    HeadingCase{"primera. primeros. resuelven: septimo.",
                                "primera | [.] | primeros | [.] | resuelven | [:] | septimo | [.]"},
                    HeadingCase{"decreto: x", "decreto | [:] | x"}));

// The next token must be a number: "ley 100" gives "Ley", while "ley de" and "sentencia T-760"
// stay untouched. Input in capitals is lowered after its first letter, so "DECRETO" becomes
// "Decreto". Accents and number matter, hence "resolucion" and "leyes" do not match.
INSTANTIATE_TEST_SUITE_P(
    Citations, LegalHeadings,
    testing::Values(HeadingCase{"la ley 100 de 1993", "la | Ley | 100 | de | 1993"},
                    HeadingCase{"según la ley 1437", "según | la | Ley | 1437"},
                    HeadingCase{"DECRETO 1072", "Decreto | 1072"},
                    HeadingCase{"LEY 100", "Ley | 100"},
                    HeadingCase{"resolución 2003", "Resolución | 2003"},
                    HeadingCase{"RESOLUCIÓN 2003", "Resolución | 2003"},
                    HeadingCase{"acuerdo 5 circular 7 sentencia 9",
                                "Acuerdo | 5 | Circular | 7 | Sentencia | 9"},
                    HeadingCase{"la ley de", "la | ley | de"},
                    HeadingCase{"sentencia T-760", "sentencia | T-760"},
                    HeadingCase{"resolucion 2003", "resolucion | 2003"},
                    HeadingCase{"leyes 100", "leyes | 100"}));

TEST(LegalHeadings, LiteralsNeitherStartALineNorCountAsANumber) {
  // The literal ends in a newline, yet "primero" after it is not at a line start; likewise the
  // literal "100" does not turn "ley" into a citation.
  Tokens in = {Token::literal("Plantilla.\n"), Token::word("primero"), Token::punct("."),
               Token::word("ley"), Token::literal("100")};
  EXPECT_EQ(notation(format_legal_headings(in)), "{Plantilla.\n} | primero | [.] | ley | {100}");
  // heading marks are single characters: "…" does not make a heading
  Tokens ellipsis = {Token::word("primero"), Token::punct("…")};
  EXPECT_EQ(format_legal_headings(ellipsis), ellipsis);
  EXPECT_TRUE(format_legal_headings({}).empty());
  Tokens no_words = {Token::punct("."), Token::paragraph()};
  EXPECT_EQ(format_legal_headings(no_words), no_words);
}

}  // namespace
}  // namespace talmora::text
