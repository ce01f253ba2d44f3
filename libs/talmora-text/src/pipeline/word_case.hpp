#pragma once
// Case mapping of single words for the text steps. Most dictated words are plain
// ASCII, so these take a byte path for them and the full ICU mappings otherwise.

#include <string>
#include <string_view>

namespace talmora::text {

// Full Unicode lower-case mapping of the whole word.
std::string lower_word(std::string_view word);
// The same mapping in place for words of ASCII and Latin-1 letters only (two-byte forms
// that start with 0xC3); false, with the word half mapped, for any other character.
bool lower_latin1(std::string& word);
// Whether lower_word(word) == lower, for a lower-case ASCII `lower`; ASCII words are
// compared without building the mapped word.
bool lower_word_is(std::string_view word, std::string_view lower);
// Full Unicode upper-case mapping of the whole word.
std::string upper_word(std::string_view word);

}  // namespace talmora::text
