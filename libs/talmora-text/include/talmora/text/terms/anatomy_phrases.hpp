#pragma once
// Grows anatomy terms, and anatomical head nouns that stand free, into whole anatomical
// phrases (region lumbar, tercio distal del radio, disco L4-L5, par craneal VII), so that
// a description is reviewed as one finding.

#include <cstddef>
#include <string_view>
#include <vector>

#include "talmora/text/terms/review_text.hpp"
#include "talmora/text/terms/term_index.hpp"
#include "talmora/text/terms/word_set.hpp"

namespace talmora::text {

// primer, segunda ... decima.
extern const WordSet ORDINAL_WORDS;

// I, V, X, II, IV, VI, IX, XI, III, VII, XII, VIII, in upper case only.
bool is_roman_numeral(std::string_view written);

// L4, T12, s1, L4-5, C5-6, L4-L5, T12-L1, L5-S1.
bool is_vertebral_level(std::string_view written);

struct WordSpan {
  std::size_t first = 0;
  std::size_t end = 0;  // exclusive
  friend bool operator==(const WordSpan&, const WordSpan&) = default;
};

// The phrases, in text order and not overlapping. `flags` has one entry per word.
std::vector<WordSpan> build_anatomy_phrases(const TermIndex& index, const ReviewText& text,
                                            const std::vector<WordFlags>& flags);

}  // namespace talmora::text
