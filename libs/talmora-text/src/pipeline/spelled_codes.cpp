/*
 * Joins letters and digits spelled aloud into one code, but only right after a word that
 * code_words() marks "letras". join_runs offers each position to the lambda, which turns most
 * tokens away cheaply before code_at reads the run. code_at asks letter_of first and digit_of
 * second, and hands back the code with the index after it: "ce te cuatro cinco" gives CT45.
 */
#include "talmora/text/pipeline/spelled_codes.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "code_words.hpp"
#include "join_runs.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/spoken_numbers.hpp"
#include "word_case.hpp"

namespace talmora::text {
namespace {

struct LetterName {
  std::string_view name;
  char letter;
};

// The Spanish letter names that are no other common word; single consonants are read as
// themselves.
constexpr LetterName kLetterNames[] = {
    {"be", 'B'},    {"ce", 'C'},  {"efe", 'F'},  {"ge", 'G'},   {"hache", 'H'}, {"jota", 'J'},
    {"ka", 'K'},    {"ele", 'L'}, {"eme", 'M'},  {"ene", 'N'},  {"pe", 'P'},    {"cu", 'Q'},
    {"erre", 'R'},  {"ere", 'R'}, {"ese", 'S'},  {"te", 'T'},   {"uve", 'V'},   {"ve", 'V'},
    {"equis", 'X'}, {"ye", 'Y'},  {"zeta", 'Z'}, {"ceta", 'Z'},
};

std::optional<char> letter_of(std::string_view lower) {
  // A lone vowel or "y" is no letter here, since "a", "e", "o", "u" and "y" are Spanish words; it
  // ends the run.
  if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z' &&
      std::string_view("aeiouy").find(lower[0]) == std::string_view::npos) {
    return static_cast<char>(lower[0] - 'a' + 'A');
  }
  for (const LetterName& l : kLetterNames) {
    if (l.name == lower) return l.letter;
  }
  return std::nullopt;
}

std::optional<std::string> digit_of(std::string_view lower) {
  // A token of digits is taken whole, so "45" adds both digits.
  if (!lower.empty() && lower.find_first_not_of("0123456789") == std::string_view::npos) {
    return std::string(lower);
  }
  const auto value = number_word_value_of(lower);
  // "un" and "una" are also articles, so only "uno" counts as the digit 1.
  if (!value || *value > 9 || lower == "un" || lower == "una") return std::nullopt;
  return std::string(1, static_cast<char>('0' + *value));
}

// The code spelled from i on and the index after it, or nothing.
std::optional<std::pair<std::string, std::size_t>> code_at(const Tokens& tokens, std::size_t i) {
  std::string code;
  bool letters = false;
  std::size_t k = i;
  for (; k < tokens.size() && tokens[k].is_word(); ++k) {
    const std::string lower = lower_word(tokens[k].text);
    if (const auto letter = letter_of(lower)) {
      code += *letter;
      letters = true;
    } else if (const auto digit = digit_of(lower)) {
      code += *digit;
    } else {
      // A number word that is no single digit voids the whole run instead of cutting it short: "be
      // doce" gives no code, not a bare B.
      if (is_number_word(lower)) return std::nullopt;
      break;
    }
  }
  // Digits alone are left as they are; a code needs two tokens and at least one letter.
  if (k - i < 2 || !letters) return std::nullopt;
  return std::pair{code, k};
}

}  // namespace

Tokens join_spelled_codes(Tokens tokens) {
  return join_runs(std::move(tokens), [](const Tokens& in, std::size_t i, const Token* previous) {
    // A letter name or digit word has at most six bytes.
    const bool candidate = in[i].is_word() && !in[i].text.empty() &&
                           (in[i].text.size() <= 6 || base::is_ascii_digit(in[i].text.front()));
    const bool announced = candidate && previous && previous->is_word() &&
                           code_words().find(previous->text) == "letras";
    return announced ? code_at(in, i) : std::nullopt;
  });
}

}  // namespace talmora::text
