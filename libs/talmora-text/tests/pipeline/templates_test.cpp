#include "talmora/text/pipeline/templates.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "talmora/base/unicode.hpp"
#include "token_notation.hpp"

namespace talmora::text {
namespace {

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  for (auto w : base::split_words(text)) words.emplace_back(w);
  return words;
}

class Templates : public testing::Test {
 protected:
  std::vector<CompiledTemplate> templates = compile_templates({
      {"Control", "Texto de control."},
      {"control prenatal", "Texto prenatal."},
      {"Nota de Egreso", "Egreso."},
  });

  std::string expand(const std::string& text) const {
    return notation(expand_templates(templates, tokenize(text)));
  }
};

TEST_F(Templates, ExpandsTheLongestSpokenName) {
  struct Case {
    std::string text, tokens;
  };
  std::vector<Case> cases = {
      {"plantilla control prenatal hoy", "{Texto prenatal.} | hoy"},
      {"plantilla control hoy", "{Texto de control.} | hoy"},
      // "plantilla" and the name compare folded: case, accents, attached marks
      {"Plantilla CONTROL", "{Texto de control.}"},
      {"PLANTÍLLA nota de egreso", "{Egreso.}"},
      {"plantilla nota, de egreso", "{Egreso.}"},
      // marks right after the name go with it
      {"plantilla control, luego", "{Texto de control.} | luego"},
      {"plantilla control prenatal?! luego", "{Texto prenatal.} | luego"},
      // no template of that name, or the name cut by a break or a stray word
      {"plantilla desconocida", "plantilla | desconocida"},
      {"plantilla\n\ncontrol", "plantilla | ¶ | control"},
      {"plantilla - control", "plantilla | - | control"},
      {"plantilla nota de", "plantilla | nota | de"},
      {"plantilla", "plantilla"},
      {"dos plantilla control plantilla control prenatal",
       "dos | {Texto de control.} | {Texto prenatal.}"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.text), c.tokens) << c.text;
}

TEST_F(Templates, LaterTemplateWinsBetweenEqualNames) {
  auto twins = compile_templates({{"alta", "primera"}, {"Álta", "segunda"}});
  EXPECT_EQ(notation(expand_templates(twins, tokenize("plantilla alta"))), "{segunda}");
}

TEST_F(Templates, NamelessTemplatesAreNeverCompiled) {
  auto compiled = compile_templates({{"¿?", "sin nombre"}, {"ok", "texto"}});
  ASSERT_EQ(compiled.size(), 1u);
  EXPECT_EQ(notation(expand_templates(compiled, tokenize("plantilla x"))), "plantilla | x");
}

TEST_F(Templates, WithoutTemplatesTokensPassUnchanged) {
  Tokens in = tokenize("plantilla control");
  EXPECT_EQ(expand_templates({}, in), in);
}

TEST_F(Templates, FindsHowManyWordsMayBeProcessed) {
  std::string filler;
  for (int i = 0; i < 40; ++i) filler += "dolor ";
  struct Case {
    std::string words;
    std::size_t cut, expected;
  };
  std::vector<Case> cases = {
      // a longer name may still arrive: stop before "plantilla"
      {"nota plantilla control", 3, 1},
      // a complete call reaching past the cut is taken whole
      {"nota plantilla control prenatal hoy", 2, 4},
      {"nota plantilla control hoy", 2, 3},
      {"nota plantilla control hoy", 4, 4},
      // the name has not arrived yet
      {"nota plantilla", 2, 1},
      {"plantilla", 1, 0},
      // stray words that normalise to nothing are skipped
      {"plantilla - control prenatal hoy", 1, 4},
      // no "plantilla" before the cut, or no such template
      {"nota control prenatal", 3, 3},
      {"nota hoy plantilla control", 2, 2},
      {"plantilla desconocida hoy", 1, 1},
      // the cut may exceed the words
      {"plantilla nota de egreso", 9, 9},
      // a call far before the cut is long over; one just before it still counts
      {"plantilla control " + filler + "plantilla nota", 42, 42},
      {"plantilla control " + filler, 42, 42},
      {filler + "plantilla nota de egreso hoy", 41, 44},
      {filler + "plantilla , - nota de", 41, 40},
      {filler + "plantilla . nota de egreso", 43, 45},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_spoken_template(templates, words_of(c.words), c.cut), c.expected)
        << c.words << " / cut " << c.cut;
  }
  EXPECT_EQ(find_spoken_template({}, words_of("nota plantilla control"), 3), 3u);
}

}  // namespace
}  // namespace talmora::text
