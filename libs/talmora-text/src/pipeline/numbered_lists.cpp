/*
 * Turns a number word into digits where it opens a line as a list item: "dos. Control" becomes "2.
 * Control". Only the number's text changes.
 */
#include "talmora/text/pipeline/numbered_lists.hpp"

#include <string>

#include "talmora/text/pipeline/spoken_numbers.hpp"
#include "word_case.hpp"

namespace talmora::text {
namespace {

bool opens_line(const Tokens& tokens, std::size_t i) {
  return i == 0 || tokens[i - 1].is_break();
}

// "un" and "una" are articles far more often than item numbers.
std::optional<std::uint64_t> item_number(std::string_view lower) {
  if (lower == "un" || lower == "una") return std::nullopt;
  const auto value = number_word_value_of(lower);
  // Zero and values above ten are left as words.
  if (!value || *value < 1 || *value > 10) return std::nullopt;
  return value;
}

bool is_item_text(const Token& t) {
  if (!t.is_word() || t.text.empty()) return false;
  const std::string lower = lower_word(t.text);
  // An item must go on with text, so "dos. 5" and "dos. tres" stay as they are.
  return !(lower.front() >= '0' && lower.front() <= '9') && !is_number_word(lower);
}

}  // namespace

Tokens number_list_items(Tokens tokens) {
  // Three tokens are needed, so a number and full stop at the very end are left alone.
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (!tokens[i].is_word() || !opens_line(tokens, i) || !tokens[i + 1].is_punct(".") ||
        !is_item_text(tokens[i + 2])) {
      continue;
    }
    if (const auto value = item_number(lower_word(tokens[i].text))) {
      tokens[i].text = std::to_string(*value);
    }
  }
  return tokens;
}

}  // namespace talmora::text
