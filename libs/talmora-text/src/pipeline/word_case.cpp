/*
 * Changes the case of single words, using byte arithmetic where that is exact and the base
 * library's mappings elsewhere. Lower-casing covers ASCII and Latin-1 letters this way, while
 * upper-casing and direct comparison do so for ASCII only.
 */
#include "word_case.hpp"

#include <algorithm>

#include "talmora/base/unicode.hpp"

namespace talmora::text {
namespace {

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// The capitals U+00C0..U+00DE differ from their lower case by one bit in UTF-8.
bool lower_latin1(std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c < 0x80) {
      // The unsigned subtraction wraps for bytes below 'A', so one comparison tests both ends of
      // the range.
      if (static_cast<unsigned char>(c - 'A') < 26) out[i] = static_cast<char>(c + ('a' - 'A'));
      continue;
    }
    if (c != 0xC3 || i + 1 >= out.size()) return false;
    const auto next = static_cast<unsigned char>(out[i + 1]);
    if (next < 0x80 || next > 0xBF) return false;
    // U+00C0..U+00DE map to U+00E0..U+00FE, except the multiplication sign U+00D7.
    if (next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
    // Steps over the second byte, which would otherwise be refused as a lead byte.
    ++i;
  }
  return true;
}

std::string lower_word(std::string_view word) {
  std::string out(word);
  if (lower_latin1(out)) return out;
  // Starts again from the untouched word, since out may be half mapped.
  return base::to_lower(word);
}

bool lower_word_is(std::string_view word, std::string_view lower) {
  if (!is_ascii(word)) return lower_word(word) == lower;
  if (word.size() != lower.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

std::string upper_word(std::string_view word) {
  // Latin-1 gets no byte path here: ß becomes "SS" and ÿ leaves the 0xC3 block.
  if (!is_ascii(word)) return base::to_upper(word);
  std::string out(word);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace talmora::text
