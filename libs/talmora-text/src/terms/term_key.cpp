#include "talmora/text/terms/term_key.hpp"

#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/strip_accents.hpp"

namespace talmora::text {

namespace {

// Puts a word of ASCII and Latin-1 letters in lower case in place without asking ICU, which
// nearly every dictated and listed word is, and tells whether it holds a two-byte letter;
// false for any other character.
bool fold_lower_latin1(std::string& word, bool& two_byte) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto byte = static_cast<unsigned char>(word[i]);
    if (byte < 0x80) {
      if (byte >= 'A' && byte <= 'Z') word[i] = static_cast<char>(byte + ('a' - 'A'));
      continue;
    }
    if (byte != 0xC3 || i + 1 >= word.size()) return false;
    const auto next = static_cast<unsigned char>(word[i + 1]);
    if (next < 0x80 || next > 0xBF) return false;
    // U+00C0..U+00DE but the multiplication sign are capitals 0x20 below their small letter
    const bool capital = next <= 0x9E && next != 0x97;
    if (capital) word[i + 1] = static_cast<char>(next + 0x20);
    two_byte = true;
    ++i;
  }
  return true;
}

}  // namespace

std::string fold_word(std::string_view word) {
  std::string lower(word);
  bool two_byte = false;
  if (fold_lower_latin1(lower, two_byte)) {
    // strip_accents changes only two-byte letters
    return two_byte ? strip_accents(lower) : lower;
  }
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
