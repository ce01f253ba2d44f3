/*
 * Reduces text to a key of Spanish sounds, so that spellings that sound alike compare equal. The
 * text is lower-cased, stripped of accents and filtered to a to z, then read left to right with up
 * to two letters of lookahead, and runs of one symbol collapse.
 */
#include "talmora/text/spelling/phonetic_key.hpp"

#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/strip_accents.hpp"

namespace talmora::text {

std::string phonetic_key(std::string_view text) {
  std::string letters;
  for (const char c : strip_accents(base::to_lower(text))) {
    if (c >= 'a' && c <= 'z') letters.push_back(c);
  }

  std::string key;
  key.reserve(letters.size());
  // The previous symbol survives letters that emit nothing (h), so "aha" keeps one a.
  auto emit = [&key](char symbol) {
    if (key.empty() || key.back() != symbol) key.push_back(symbol);
  };
  const std::size_t n = letters.size();
  // Past the end it gives '\0', which matches no rule, so lookahead needs no bounds checks.
  auto at = [&](std::size_t i) { return i < n ? letters[i] : '\0'; };
  for (std::size_t i = 0; i < n;) {
    const char c = letters[i];
    const char next = at(i + 1);
    std::size_t step = 1;
    switch (c) {
      case 'c':
        if (next == 'h') {
          emit('C');
          step = 2;
        } else {
          emit(next == 'e' || next == 'i' ? 's' : 'k');
        }
        break;
      case 'q':
        emit('k');
        if (next == 'u') step = 2;
        break;
      case 'g':
        // The u is silent here: "guerra" gives "gera", while "gente" gives "jente".
        if (next == 'u' && (at(i + 2) == 'e' || at(i + 2) == 'i')) {
          emit('g');
          step = 2;
        } else {
          emit(next == 'e' || next == 'i' ? 'j' : 'g');
        }
        break;
      case 'h':
        break;
      case 'l':
        if (next == 'l') {
          emit('y');
          step = 2;
        } else {
          emit('l');
        }
        break;
      case 'v':
      case 'w':
        emit('b');
        break;
      case 'y':
        // A final y sounds as a vowel: "rey" gives "rei", but "yeso" keeps its y.
        emit(i + 1 == n ? 'i' : 'y');
        break;
      case 'z':
        emit('s');
        break;
      default:
        emit(c);
        break;
    }
    i += step;
  }
  return key;
}

}  // namespace talmora::text
