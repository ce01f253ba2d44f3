#pragma once
// A lesion of the physical exam named with what it looks and feels like: "pápulas
// eritematosas", "placa eritematosa descamativa", "masa dura". The lesion word alone stays
// what it was.

#include <vector>

#include "talmora/text/terms/review_text.hpp"

namespace talmora::text {

// Makes each word of lists/lesiones_elementales.txt followed by adjectives of
// lists/descriptores_de_lesion.txt (joined by spaces, or the last by "y") one finding with
// them, taking in the term that began at it and those inside; a word the list marks as an
// everyday one counts only in a text that names another clinical term. Keeps the candidates
// in word order.
void add_described_lesions(const ReviewText& text, std::vector<TermCandidate>& candidates);

}  // namespace talmora::text
