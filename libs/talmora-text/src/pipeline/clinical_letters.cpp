/*
 * Writes a single lower-case letter as a capital when the word before it is in a built-in list.
 * Each letter is judged by its two neighbours, and tokens are changed in place, never added or
 * removed.
 */
#include "talmora/text/pipeline/clinical_letters.hpp"

#include "list_words.hpp"
#include "word_case.hpp"

namespace talmora::embedded {
std::string_view list_palabras_con_letra();
}  // namespace talmora::embedded

namespace talmora::text {
namespace {

bool takes_letter(const Token& t) {
  static const ListWords words(letter_word_list_text());
  return t.is_word() && words.find(t.text).has_value();
}

// One byte only, so accented letters fail. "a", "e", "o", "u" and "y" are left out because they
// are also Spanish words.
bool is_letter_name(const Token& t) {
  if (!t.is_word() || t.text.size() != 1) return false;
  const char c = t.text.front();
  return c >= 'a' && c <= 'z' && std::string_view("aeouy").find(c) == std::string_view::npos;
}

}  // namespace

std::string_view letter_word_list_text() {
  return embedded::list_palabras_con_letra();
}

Tokens capitalize_clinical_letters(Tokens tokens) {
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    // "complejo q r s": letters spelled one by one name no class and are left alone.
    const bool spelled = i + 1 < tokens.size() && is_letter_name(tokens[i + 1]);
    if (is_letter_name(tokens[i]) && !spelled && takes_letter(tokens[i - 1])) {
      tokens[i].text.front() = static_cast<char>(tokens[i].text.front() - 'a' + 'A');
    }
  }
  return tokens;
}

}  // namespace talmora::text
