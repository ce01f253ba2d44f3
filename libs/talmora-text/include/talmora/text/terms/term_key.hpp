#pragma once
// Folded words and term keys: the form in which the term review compares words with the
// clinical lists, whatever their capitals and accents.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace talmora::text {

// Unicode lower case, then strip_accents; ñ survives.
std::string fold_word(std::string_view word);

// The folded pieces of a text split at Unicode white space; punctuation inside a piece stays
// in it, so a hyphenated name is one word.
std::vector<std::string> term_key(std::string_view text);

// The words of a key joined by single spaces (the look-alike search compares names so).
std::string join_key(const std::vector<std::string>& words);

// A term as a sequence of folded words. Two keys are equal only when they have the same
// words: a one-word name that holds a blank never equals the two words it is made of.
class TermKey {
 public:
  TermKey() = default;
  // The key of a text: its folded white-space pieces (term_key).
  static TermKey of_text(std::string_view text);

  void push_word(std::string_view folded);
  void clear();
  bool empty() const { return count_ == 0; }
  std::size_t word_count() const { return count_; }
  std::vector<std::string_view> words() const { return words_of(encoded_); }
  // The words, each closed by a separator that no word holds: the form the index stores,
  // in which the key of the first n words of a text is a prefix of the key of more.
  std::string_view encoded() const { return encoded_; }
  // The words of an encoded key.
  static std::vector<std::string_view> words_of(std::string_view encoded);
  friend bool operator==(const TermKey&, const TermKey&) = default;

 private:
  std::string encoded_;
  std::size_t count_ = 0;
};

}  // namespace talmora::text
