/*
 * Settles what a spoken "pos" stands for: the beginning of a split word, the health plan, or
 * neither. It is first joined to the next word if the speller knows the result, and otherwise put
 * in capitals after a context word. Without a speller only the second test is made.
 */
#include "talmora/text/pipeline/pos_word.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "talmora/base/unicode.hpp"
#include "word_case.hpp"

namespace talmora::text {
namespace {

// Words after which "pos" names the health plan.
constexpr std::string_view PLAN_CONTEXT_WORDS[] = {"el",       "del",       "al", "plan",
                                                   "servicio", "servicios", "no"};

bool is_pos(const Token& t) {
  // "POS" already in capitals is settled and is not looked at again.
  return t.is_word() && t.text.size() == 3 && t.text != "POS" && lower_word_is(t.text, "pos");
}

bool only_letters(std::string_view word) {
  const std::u32string chars = base::to_u32(word);
  return !chars.empty() && std::all_of(chars.begin(), chars.end(), base::is_alphabetic);
}

}  // namespace

Tokens read_pos(Tokens tokens, const SpellingService* speller) {
  if (std::none_of(tokens.begin(), tokens.end(), is_pos)) return tokens;
  Tokens out;
  out.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (!is_pos(t)) {
      out.push_back(std::move(t));
      continue;
    }
    if (speller && i + 1 < tokens.size() && tokens[i + 1].is_word() &&
        only_letters(tokens[i + 1].text)) {
      std::string joined = t.text + tokens[i + 1].text;
      // "pos" and "operatorio" become "posoperatorio" if that word is known. This comes before the
      // context test, so "el pos operatorio" is joined too.
      if (speller->is_known_word(lower_word(joined))) {
        out.push_back(Token::word(std::move(joined)));
        ++i;
        continue;
      }
    }
    // The context is read from the output, since the token before may have been moved out of the
    // input.
    if (!out.empty() && out.back().is_word() &&
        std::find(std::begin(PLAN_CONTEXT_WORDS), std::end(PLAN_CONTEXT_WORDS),
                  lower_word(out.back().text)) != std::end(PLAN_CONTEXT_WORDS)) {
      t.text = "POS";
    }
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace talmora::text
