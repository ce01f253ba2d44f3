#pragma once
// The word lists shared by the term index and the term review, in folded form (lower
// case, accents stripped; ñ kept).

#include "talmora/text/terms/word_set.hpp"

namespace talmora::text {

// derecho, izquierda, bilateral... in every gender and number.
extern const WordSet LATERALITY_WORDS;
// Body-part words with an everyday meaning (radio, iris, mama, frente...), which need
// context before they count as anatomy.
extern const WordSet AMBIGUOUS_ANATOMY_WORDS;
// Findings of an examination (blando, depresible, eritematoso...).
extern const WordSet CONSISTENCY_WORDS;
// Heads that name a broad region (zona, borde, disco...): after them only strict
// anatomical modifiers continue a phrase, and they never become anatomy nouns.
extern const WordSet BROAD_REGION_WORDS;
// Everyday adjectives that never continue an anatomical phrase on their own.
extern const WordSet GENERAL_ADJECTIVES;

}  // namespace talmora::text
