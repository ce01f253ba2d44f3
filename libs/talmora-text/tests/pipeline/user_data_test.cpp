/*
 * Checks the clean-up of user-supplied dictionary entries and templates, the folding of words
 * collected from a text, and the plain-text form of the dictionary in both directions. The two
 * sanitizers trim, shorten, drop duplicates and cap the list; the earlier of two equal keys stays,
 * so input order decides what survives.
 */
#include "talmora/text/pipeline/user_data.hpp"

#include <gtest/gtest.h>

#include <string>

namespace talmora::text {
namespace {

// Counts repetitions, not bytes: ñ takes two bytes in UTF-8, so 150 of them make 300 bytes.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(SanitizeEntries, TidiesCutsAndDropsDuplicates) {
  std::vector<UserEntry> in = {
      {"  uno   dos  ", repeat("ñ", 150)},
      {"nada", "  \t "},    // dropped, key not recorded
      {"nada", "Nada"},     // so this one stays
      {"UNO DOS", "otro"},  // same key as the first, other case
      {"", "Cafe"},
      {"café", "x"},  // accent kept: other key than "cafe"
      {"cafe", "y"},  // collides with the written-only "Cafe"
  };
  auto out = sanitize_user_entries(in);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].spoken, "uno dos");
  // The limit is 100 characters. Cutting at 100 bytes would leave only 50 ñ.
  EXPECT_EQ(out[0].written, repeat("ñ", 100));
  EXPECT_EQ(out[1], (UserEntry{"nada", "Nada"}));
  EXPECT_EQ(out[2], (UserEntry{"", "Cafe"}));
  EXPECT_EQ(out[3], (UserEntry{"café", "x"}));
  // a cut just after a blank leaves the blank
  EXPECT_EQ(normalize_entry_field(repeat("a", 99) + " b"), repeat("a", 99) + " ");
}

// The input holds 2500 distinct keys, w0 to w2499, plus the duplicate W0. If W0 used up a place,
// the last entry kept would be w1998.
TEST(SanitizeEntries, KeepsFirstTwoThousandDistinct) {
  std::vector<UserEntry> in;
  in.push_back({"", "w0"});
  in.push_back({"", "W0"});  // duplicate before the limit does not count
  for (int i = 1; i < 2500; ++i) in.push_back({"", "w" + std::to_string(i)});
  auto out = sanitize_user_entries(in);
  ASSERT_EQ(out.size(), 2000u);
  EXPECT_EQ(out.back().written, "w1999");
}

TEST(SanitizeTemplates, NamesTextsAndLimits) {
  std::vector<Template> in = {
      {"  Plantílla:   Nota   de egreso ", "\r\n  texto\r\nlinea\r \n"},
      {"cr solo", "a\rb"},
      {"nota de EGRESO", "duplicado por nombre"},
      {"Plantilla", "sin nombre"},
      {"Vacía", " \r\n\t "},
      {"vacia", "ahora con texto"},
      {"- Plantilla historia", "guion"},
      {"Plantillas varias", "plural se queda"},
      {"alta-medica", "guion"},
      {"alta medica", "blanco"},
      {repeat("n", 70), repeat("t", 6000)},
  };
  auto out = sanitize_templates(in);
  // Eleven go in and three drop out: the repeated nota de egreso, the bare Plantilla with no name
  // left, and Vacía with its blank text. Since Vacía is dropped, it does not block vacia.
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out[0], (Template{"Nota de egreso", "texto\nlinea"}));
  EXPECT_EQ(out[1], (Template{"cr solo", "a\rb"}));  // a lone carriage return stays
  EXPECT_EQ(out[2], (Template{"vacia", "ahora con texto"}));
  // The leading dash is removed, but the word Plantilla behind it stays, unlike in the first row.
  EXPECT_EQ(out[3].name, "Plantilla historia");
  EXPECT_EQ(out[4].name, "Plantillas varias");
  EXPECT_EQ(out[5].name, "alta-medica");
  EXPECT_EQ(out[6].name, "alta medica");
  EXPECT_EQ(out[7].name, repeat("n", 60));
  EXPECT_EQ(out[7].text.size(), 5000u);

  std::vector<Template> many;
  for (int i = 0; i < 250; ++i) many.push_back({"t" + std::to_string(i), "x"});
  EXPECT_EQ(sanitize_templates(many).size(), 200u);
}

// The tilde of ñ and the sign in 2º survive, while é becomes e. A word made of marks only, such as
// --, yields nothing.
TEST(CollectWords, FoldsCaseAndVowelAccentsOnly) {
  EXPECT_EQ(collect_words("  Ñandú, CAFÉ (x) -- 2º"),
            (std::vector<std::string>{"ñandu", "cafe", "x", "2º"}));
}

TEST(DictionaryText, ReadsEveryLineForm) {
  std::string text =
      "\xEF\xBB\xBF# comentario\r\n"
      "   # otro comentario\n"
      "\xEF\xBB\xBF\xEF\xBB\xBF#bom comentario\n"
      "\n"
      "dice\tescribe\r\n"
      "a;b\tc\n"  // tab first: semicolon stays in the spoken form
      "uno;dos;tres\n"
      ";solo\n"
      "vacío;\n"
      "  sólo palabra  \n"
      "habla\t  \n"  // trailing tab trimmed: a written form alone
      "final";
  // A tab takes precedence as separator, then the first semicolon, so uno;dos;tres splits into uno
  // and dos;tres. An empty written side (vacío;) yields no entry.
  auto out = user_dictionary_from_text(text);
  std::vector<UserEntry> expected = {
      {"dice", "escribe"},  {"a;b", "c"},  {"uno", "dos;tres"}, {"", "solo"},
      {"", "sólo palabra"}, {"", "habla"}, {"", "final"},
  };
  EXPECT_EQ(out, expected);
}

TEST(DictionaryText, RoundTrip) {
  std::vector<UserEntry> entries = {{"se dice", "Se Escribe"}, {"", "Palabra"}};
  std::string text = user_dictionary_to_text(entries);
  EXPECT_EQ(text,
            "# Diccionario personal: una palabra por línea, o «se dice<TAB>se escribe».\n"
            "se dice\tSe Escribe\nPalabra\n");
  // The header begins with #, so reading skips it as a comment instead of returning it as an
  // entry.
  EXPECT_EQ(user_dictionary_from_text(text), entries);
  EXPECT_EQ(user_dictionary_to_text({}), std::string(kDictionaryTextHeader) + "\n");
}

}  // namespace
}  // namespace talmora::text
