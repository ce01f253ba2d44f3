/*
 * Covers the dictation steps that turn spoken words into marks: apply_spoken_commands for phrases,
 * map_spoken_punctuation for "coma" and "punto", and apply_erase_marks for the mark left by "borra
 * eso". Some tests look at the tokens after a single step, others render the text after all three.
 * has_erase_phrase is tested separately, as it searches plain words instead of tokens.
 */
#include "talmora/text/pipeline/spoken_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/erase_marks.hpp"
#include "token_notation.hpp"

namespace talmora::text {
namespace {

// Commands, then "coma"/"punto", then erase marks: the dictation order of these steps.
Tokens spoken_steps(const std::string& text) {
  // The nesting matters. Commands go first, or "punto y coma" would lose its "punto" and "coma" to
  // single marks. Erasing goes last, because spoken stops must already be marks to bound the
  // sentence: in "uno punto y aparte dos borra eso" just "dos" is removed.
  return apply_erase_marks(map_spoken_punctuation(apply_spoken_commands(tokenize(text))));
}

TEST(SpokenCommands, EveryRowGivesItsMarks) {
  struct Row {
    const char* words;
    const char* tokens;
  };
  const std::vector<Row> rows = {
      {"punto y a parte", "[.] | ¶"},
      {"punto y aparte", "[.] | ¶"},
      {"punto y seguido", "[.]"},
      {"punto y coma", "[;]"},
      {"punto final", "[.]"},
      {"nuevo párrafo", "¶"},
      {"nuevo parrafo", "¶"},
      {"nueva línea", "↵"},
      {"nueva linea", "↵"},
      {"dos puntos", "[:]"},
      {"abrir paréntesis", "[(]"},
      {"cerrar paréntesis", "[)]"},
      {"abre paréntesis", "[(]"},
      {"cierra paréntesis", "[)]"},
      {"abrir comillas", "[“]"},
      {"cerrar comillas", "[”]"},
      {"abre comillas", "[“]"},
      {"cierra comillas", "[”]"},
      {"signo de interrogación", "[?]"},
      {"borrar eso", "[⌫]"},
      {"borra eso", "[⌫]"},
  };
  // Adding or removing a command makes this fail until the rows above are adjusted; it compares
  // the number of rows, not their contents.
  ASSERT_EQ(rows.size(), SPOKEN_COMMANDS.size());
  for (const auto& r : rows) {
    // The neighbours "x" and "y" must survive, which shows that a match consumes its own words and
    // no more.
    EXPECT_EQ(notation(apply_spoken_commands(tokenize(std::string("x ") + r.words + " y"))),
              std::string("x | ") + r.tokens + " | y")
        << r.words;
    // any capitalisation
    EXPECT_EQ(notation(apply_spoken_commands(tokenize(base::to_upper(r.words)))), r.tokens)
        << r.words;
  }
}

// Accents count, so "parentesis" is no command, and a comma or line break between the words
// prevents a match.
TEST(SpokenCommands, MatchExactWordsOnly) {
  struct Case {
    std::string text, tokens;
  };
  std::vector<Case> cases = {
      {"abrir parentesis", "abrir | parentesis"},
      {"punto, y aparte", "punto | [,] | y | aparte"},
      {"punto\ny aparte", "punto | ↵ | y | aparte"},
      // the first row that matches wins over shorter readings
      {"punto y coma dos puntos", "[;] | [:]"},
      {"nueva", "nueva"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(notation(apply_spoken_commands(tokenize(c.text))), c.tokens) << c.text;
  }
}

TEST(SpokenCommands, DictationRendersCommandsAndPunctuationWords) {
  struct Case {
    std::string text, rendered;
  };
  // "punto" becomes a stop even in "el punto de vista", since context is not considered. Marks
  // with no text before them render as nothing, as "COMA Punto" shows.
  std::vector<Case> cases = {
      {"hola punto y aparte adiós", "Hola.\n\nAdiós"},
      {"abrir comillas sí cerrar comillas", "“Sí”"},
      {"uno coma dos punto tres", "Uno, dos. Tres"},
      {"el punto de vista", "El. De vista"},
      {"COMA Punto", ""},
      {"nota dos puntos nueva línea texto", "Nota:\nTexto"},
      {"abre paréntesis nota cierra paréntesis", "(Nota)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render_tokens(spoken_steps(c.text)), c.rendered) << c.text;
  }
}

TEST(EraseMarks, EraseTheSentenceBeforeThem) {
  struct Case {
    std::string text, rendered;
  };
  // Erasing runs back to the previous sentence end or break: "Uno! dos? tres borra eso cuatro"
  // loses "tres". If nothing was said since that end, the finished sentence goes too, along with
  // its stop and paragraph, so "uno punto y aparte borra eso" leaves nothing. With nothing left to
  // erase, a further command has no effect.
  std::vector<Case> cases = {
      {"Primera frase. Segunda frase borra eso", "Primera frase."},
      {"Primera frase. borra eso", ""},
      {"borra eso", ""},
      {"borrar eso hola", "Hola"},
      {"Uno! dos? tres borra eso cuatro", "Uno! Dos? Cuatro"},
      {"uno nueva línea dos borra eso", "Uno\n"},
      {"uno punto y aparte dos borra eso", "Uno.\n\n"},
      {"uno punto y aparte borra eso", ""},
      {"uno, dos borra eso borra eso", ""},
      {"borra, eso", "Borra, eso"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render_tokens(spoken_steps(c.text)), c.rendered) << c.text;
  }
}

TEST(EraseMarks, ErasesLiteralsButStopsAtBreaks) {
  // The stop inside the literal is not a sentence end, so the literal, "b" and the quote all go,
  // back to the line break.
  Tokens in = {Token::word("a"), Token::line_break(), Token::literal("Plantilla."),
               Token::word("b"), Token::punct("“"),   Token::punct(std::string(ERASE_MARK)),
               Token::word("c")};
  EXPECT_EQ(notation(apply_erase_marks(in)), "a | ↵ | c");
  // With no word before the mark, the stop and the paragraph are removed as well.
  Tokens only_marks = {Token::punct("."), Token::paragraph(),
                       Token::punct(std::string(ERASE_MARK))};
  EXPECT_TRUE(apply_erase_marks(only_marks).empty());
}

TEST(HasErasePhrase, FindsTheSpokenCommandInWords) {
  struct Case {
    std::vector<std::string> words;
    bool expected;
  };
  // The two words must be adjacent and in order. Punctuation and digits around them are ignored,
  // so "1eso2" counts as "eso", but a lone "," is an element of its own and separates them. Longer
  // words such as "borras" do not match.
  std::vector<Case> cases = {
      {{"Borra,", "eso."}, true},   {{"¡borrar", "eso!"}, true}, {{"nota", "BORRA", "ESO"}, true},
      {{"«borra»", "1eso2"}, true}, {{"borra", "esto"}, false},  {{"borra", ",", "eso"}, false},
      {{"borras", "eso"}, false},   {{"eso", "borra"}, false},   {{}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has_erase_phrase(c.words), c.expected) << testing::PrintToString(c.words);
  }
}

}  // namespace
}  // namespace talmora::text
