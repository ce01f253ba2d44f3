#pragma once
// Folded words and term keys: the form in which the term review compares words with the
// clinical lists, whatever their capitals and accents.

#include <string>
#include <string_view>
#include <vector>

namespace talmora::text {

// Unicode lower case, then strip_accents; ñ survives.
std::string fold_word(std::string_view word);

// The folded pieces of a text split at Unicode white space; punctuation inside a piece stays
// in it, so a hyphenated name is one word.
std::vector<std::string> term_key(std::string_view text);

// The words of a key joined by single spaces: the form in which TermIndex stores it.
std::string join_key(const std::vector<std::string>& words);

}  // namespace talmora::text
