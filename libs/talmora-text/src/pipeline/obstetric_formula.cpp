#include "talmora/text/pipeline/obstetric_formula.hpp"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "join_runs.hpp"
#include "talmora/text/pipeline/spoken_numbers.hpp"
#include "word_case.hpp"

namespace talmora::text {
namespace {

struct FormulaLetter {
  char letter;
  std::string_view names[3];  // the letter's spoken names
};

// Gestations and births open the formula, in that order; the rest follow in any order.
constexpr FormulaLetter kLetters[] = {
    {'G', {"ge", "g", ""}}, {'P', {"pe", "p", ""}},    {'C', {"ce", "c", ""}},
    {'A', {"a", "", ""}},   {'V', {"ve", "v", "uve"}},
};
constexpr std::size_t kOpening = 2;
// A count this high is no longer a formula.
constexpr std::uint64_t kMostCount = 20;

std::optional<char> formula_letter(const Token& t, std::size_t from, std::size_t to) {
  if (!t.is_word() || t.text.size() > 3) return std::nullopt;
  for (std::size_t k = from; k < to; ++k) {
    for (std::string_view name : kLetters[k].names) {
      if (!name.empty() && lower_word_is(t.text, name)) return kLetters[k].letter;
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> count(const Token& t) {
  if (!t.is_word() || t.text.empty()) return std::nullopt;
  std::optional<std::uint64_t> value;
  if (t.text.size() <= 2 && t.text.find_first_not_of("0123456789") == std::string::npos) {
    value = std::stoull(t.text);
  } else {
    const std::string lower = lower_word(t.text);
    if (lower != "un" && lower != "una") value = number_word_value_of(lower);
  }
  if (!value || *value > kMostCount) return std::nullopt;
  return value;
}

// The formula at i and the index after it, or nothing.
std::optional<std::pair<std::string, std::size_t>> formula_at(const Tokens& tokens, std::size_t i) {
  // Most words are turned away by their first letter: a formula opens with "ge" or "g".
  if (!tokens[i].is_word() || tokens[i].text.empty() || tokens[i].text.size() > 2 ||
      (tokens[i].text.front() | 0x20) != 'g') {
    return std::nullopt;
  }
  std::string written;
  std::string used;
  std::size_t k = i;
  for (std::size_t opening = 0; k + 1 < tokens.size(); ++opening) {
    const std::size_t from = opening < kOpening ? opening : kOpening;
    const std::size_t to = opening < kOpening ? opening + 1 : std::size(kLetters);
    const auto letter = formula_letter(tokens[k], from, to);
    const auto value = letter ? count(tokens[k + 1]) : std::nullopt;
    if (!value || used.find(*letter) != std::string::npos) break;
    used += *letter;
    written += *letter;
    written += std::to_string(*value);
    k += 2;
  }
  if (used.size() < kOpening) return std::nullopt;
  return std::pair{written, k};
}

}  // namespace

Tokens write_obstetric_formulas(Tokens tokens) {
  return join_runs(std::move(tokens),
                   [](const Tokens& in, std::size_t i, const Token*) { return formula_at(in, i); });
}

}  // namespace talmora::text
