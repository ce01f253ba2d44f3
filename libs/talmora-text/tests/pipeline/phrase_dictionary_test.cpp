/*
 * Loads tab-separated dictionary text into a PhraseDictionary and checks what apply_dictionary
 * then does to tokenized input. Layers are loaded one after another into the same object, and the
 * first entry for a key stays, so load order is priority order. The last test pins the built-in
 * layer texts themselves, which means that editing one of them requires new expected values here.
 */
#include "talmora/text/pipeline/phrase_dictionary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "talmora/text/pipeline/dictionary_layers.hpp"
#include "token_notation.hpp"

namespace talmora::text {
namespace {

// Replacements come back as proper tokens, not as one block: the written form "Uno-Dos, sí." shows
// up as two words and two marks.
std::string replaced(const PhraseDictionary& d, const std::string& text) {
  return notation(apply_dictionary(d, tokenize(text)));
}

// Each input line exercises one parsing rule. Comment lines (also indented ones), blank lines,
// lines without a tab and lines with an empty spoken form add nothing. Keys ignore case and
// repeated spaces, and the written form loses surrounding blanks and carriage returns.
TEST(DictionaryLayer, ReadsTheLineFormat) {
  PhraseDictionary d;
  load_dictionary_layer(d,
                        "# comentario\tcon tabulador\n"
                        "   # también comentario\tx\n"
                        "\n"
                        " \t \n"
                        "sin tabulador\n"
                        "\tsin forma dictada\n"
                        "Uno  DOS\t  Uno-Dos, sí.  \r\r\n"
                        "Ñandú\tñandú\r\n"
                        "borrar esto\t\n"
                        "uno dos\tperdedor\n"
                        "a b c d e f g h i\tlarga\n");
  // The four are "uno dos", "ñandú", "borrar esto" and the nine-letter key; the second "uno dos"
  // line adds none because the key is taken.
  EXPECT_EQ(d.entries.size(), 4u);
  EXPECT_EQ(d.max_key_words, 9u);
  EXPECT_EQ(replaced(d, "uno dos"), "Uno-Dos | [,] | sí | [.]");
  EXPECT_EQ(replaced(d, "ÑANDÚ"), "ñandú");
  // An empty written form is a valid entry that deletes the phrase.
  EXPECT_EQ(replaced(d, "a borrar esto b"), "a | b");
  EXPECT_EQ(replaced(d, "sin tabulador # comentario"), "sin | tabulador | # | comentario");
}

TEST(DictionaryLayer, FirstLayerWinsAndLongKeysCountEvenWhenRepeated) {
  PhraseDictionary d;
  load_dictionary_layer(d, "pre eclampsia\tpre-eclampsia\n");
  // The repeated key sits within one layer here, so the first-wins rule is checked inside a layer
  // as well as between two.
  load_dictionary_layer(d, "pre eclampsia\tpreeclampsia\nuno dos tres\tx\nuno dos tres\ty\n");
  EXPECT_EQ(replaced(d, "pre eclampsia"), "pre-eclampsia");
  EXPECT_EQ(replaced(d, "uno dos tres"), "x");
  EXPECT_EQ(d.max_key_words, 3u);
}

TEST(ApplyDictionary, ReplacesLongestWordRuns) {
  PhraseDictionary d;
  load_dictionary_layer(d, kMedicineLayerText);
  // Each key is the other's output, so a second lookup over the result would turn "a b" into
  // "nunca".
  load_dictionary_layer(d,
                        "a b\tb a\n"
                        "b a\tnunca\n");
  struct Case {
    std::string text, tokens;
  };
  std::vector<Case> cases = {
      {"ácido acetil salicílico", "ácido | acetilsalicílico"},
      {"acetil salicílico", "acetilsalicílico"},
      {"Losartan, 50", "losartán | [,] | 50"},
      {"LOSARTAN", "losartán"},
      {"losartán", "losartán"},
      {"para, clínicos", "para | [,] | clínicos"},
      {"para\nclínicos", "para | ↵ | clínicos"},
      {"rayos x y eps", "rayos | X | y | EPS"},
      // replaced text is not looked up again
      {"a b", "b | a"},
      {std::string(), std::string()},
  };
  for (const auto& c : cases) EXPECT_EQ(replaced(d, c.text), c.tokens) << c.text;
  EXPECT_EQ(replaced(PhraseDictionary{}, "losartan"), "losartan");
}

TEST(BuiltInLayers, HaveTheirExactSizeEntriesAndHeaders) {
  struct Layer {
    std::string_view text;
    std::size_t bytes, entries;
    std::string_view first_line;
  };
  std::vector<Layer> layers = {
      {kMedicineLayerText, 1035, 30, "# Diccionario de medicina general (capa 3)."},
      {kLawLayerText, 938, 15,
       "# Diccionario de derecho general (capa 3). Nombres propios de normas e"},
      {kGeneralLayerText, 940, 20,
       "# Diccionario general (capa 3). Formato: forma dictada o mal reconocida<TAB>forma "
       "escrita."},
  };
  PhraseDictionary all;
  for (const auto& l : layers) {
    // The size is in bytes, so an accented letter in UTF-8 counts as two.
    EXPECT_EQ(l.text.size(), l.bytes);
    EXPECT_TRUE(l.text.ends_with("\n"));
    EXPECT_EQ(l.text.substr(0, l.text.find('\n')), l.first_line);
    PhraseDictionary d;
    load_dictionary_layer(d, l.text);
    // A line that lost its tab or repeated an earlier key would lower this count without any parse
    // error.
    EXPECT_EQ(d.entries.size(), l.entries) << l.first_line;
    load_dictionary_layer(all, l.text);
  }
  EXPECT_EQ(all.max_key_words, 7u);  // "código de la infancia y la adolescencia"
}

}  // namespace
}  // namespace talmora::text
