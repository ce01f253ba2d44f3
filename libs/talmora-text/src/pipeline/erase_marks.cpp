/*
 * Carries out erase marks by using the output list as a stack: each mark pops what was written
 * before it, and the mark itself is not copied. A separate check on plain words finds the spoken
 * phrase, without needing tokens.
 */
#include "talmora/text/pipeline/erase_marks.hpp"

#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/spoken_commands.hpp"
#include "word_case.hpp"

namespace talmora::text {
namespace {

bool ends_sentence(const Token& t) {
  return t.is_punct(".") || t.is_punct("!") || t.is_punct("?");
}

std::string trim_non_letters(const std::string& lower) {
  std::u32string chars = base::to_u32(lower);
  std::size_t first = 0, last = chars.size();
  while (first < last && !base::is_alphabetic(chars[first])) ++first;
  while (last > first && !base::is_alphabetic(chars[last - 1])) --last;
  return base::to_utf8(std::u32string_view(chars).substr(first, last - first));
}

}  // namespace

Tokens apply_erase_marks(Tokens tokens) {
  Tokens out;
  out.reserve(tokens.size());
  for (Token& t : tokens) {
    if (!t.is_punct(ERASE_MARK)) {
      out.push_back(std::move(t));
      continue;
    }
    while (!out.empty() && (out.back().is_punct() || out.back().is_break())) out.pop_back();
    // In "Uno. Dos." and a mark, the loop above pops the last full stop; this one pops "Dos" and
    // halts at the stop after "Uno", which stays.
    if (!out.empty() && (out.back().is_word() || out.back().kind == TokenKind::Literal)) {
      while (!out.empty() && !out.back().is_break() && !ends_sentence(out.back())) out.pop_back();
    }
  }
  return out;
}

bool has_erase_phrase(const std::vector<std::string>& words) {
  std::string previous;
  for (const auto& w : words) {
    std::string current = trim_non_letters(lower_word(w));
    // Trimming lets "Borra, eso." match; an element with no letters becomes an empty previous word
    // and parts the pair.
    if (current == "eso" && (previous == "borrar" || previous == "borra")) return true;
    previous = std::move(current);
  }
  return false;
}

}  // namespace talmora::text
