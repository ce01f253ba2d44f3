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

std::string lower_word(std::string_view word) {
  if (!is_ascii(word)) return base::to_lower(word);
  std::string out(word);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string upper_word(std::string_view word) {
  if (!is_ascii(word)) return base::to_upper(word);
  std::string out(word);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace talmora::text
