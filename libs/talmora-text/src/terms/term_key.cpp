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

namespace {
constexpr char kWordEnd = '\0';
}  // namespace

TermKey TermKey::of_text(std::string_view text) {
  TermKey key;
  for (const std::string_view piece : base::split_words(text)) key.push_word(fold_word(piece));
  return key;
}

void TermKey::push_word(std::string_view folded) {
  encoded_ += folded;
  encoded_.push_back(kWordEnd);
  ++count_;
}

void TermKey::clear() {
  encoded_.clear();
  count_ = 0;
}

std::vector<std::string_view> TermKey::words_of(std::string_view encoded) {
  std::vector<std::string_view> out;
  std::string_view rest = encoded;
  while (!rest.empty()) {
    const std::size_t end = rest.find(kWordEnd);
    out.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace talmora::text
