#pragma once
// Case mapping of single words for the text steps. Most dictated words are plain
// ASCII, so these take a byte path for them and the full ICU mappings otherwise.

#include <string>
#include <string_view>

namespace talmora::text {

// Full Unicode lower-case mapping of the whole word.
std::string lower_word(std::string_view word);
// Full Unicode upper-case mapping of the whole word.
std::string upper_word(std::string_view word);

}  // namespace talmora::text
