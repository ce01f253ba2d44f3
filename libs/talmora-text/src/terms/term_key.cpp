#include "talmora/text/terms/term_key.hpp"

#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/strip_accents.hpp"

namespace talmora::text {

std::string fold_word(std::string_view word) {
  return strip_accents(base::to_lower(word));
}

std::vector<std::string> term_key(std::string_view text) {
  std::vector<std::string> key;
  for (const std::string_view piece : base::split_words(text)) key.push_back(fold_word(piece));
  return key;
}

std::string join_key(const std::vector<std::string>& words) {
  std::string joined;
  for (const auto& word : words) {
    if (!joined.empty()) joined.push_back(' ');
    joined += word;
  }
  return joined;
}

}  // namespace talmora::text
