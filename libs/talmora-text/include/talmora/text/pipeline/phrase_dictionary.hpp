#pragma once
// Spoken-to-written replacements loaded layer by layer: the first layer that defines a
// spoken form wins, so load order is priority. Read-only once loaded; any thread may
// apply it.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

struct PhraseDictionary {
  // Key: the spoken form's lower-case words joined by LF (words never hold white space).
  std::unordered_map<std::string, Tokens> entries;
  std::size_t max_key_words = 0;  // most words in any key read so far
  // The most words of any key of this dictionary's own entries that begins with this
  // word: most positions of a text begin no key at all and need one look-up per layer
  // instead of one per window.
  std::unordered_map<std::string, std::size_t> longest_key_from;
  // Layers below these entries, loaded once and never changed (the built-in ones); a
  // spoken form missing here is looked up there. Set with set_lower_layers.
  const PhraseDictionary* lower_layers = nullptr;
};

// Puts `lower_layers`, which must outlive the dictionary and hold no lower layers of its
// own, below the entries loaded so far; nothing is loaded into the dictionary after.
void set_lower_layers(PhraseDictionary& dictionary, const PhraseDictionary& lower_layers);

// Adds the entries of one layer text ("spoken<TAB>written" lines, "#" comments) whose
// spoken form is not yet present. Malformed lines are skipped.
void load_dictionary_layer(PhraseDictionary& dictionary, std::string_view layer_text);

// Replaces the longest run of Word tokens that is a key of the dictionary or of its
// lower layers, left to right; replaced text is not looked up again. A run never crosses a mark or
// a break.
Tokens apply_dictionary(const PhraseDictionary& dictionary, Tokens tokens);

}  // namespace talmora::text
