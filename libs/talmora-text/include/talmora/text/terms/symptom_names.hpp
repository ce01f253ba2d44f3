#pragma once
// A symptom named with its complements: "disnea de esfuerzo", "tos seca", "diarrea con
// sangre", "edema de manos". The symptom noun alone stays what it was.

#include <string_view>
#include <vector>

#include "talmora/text/terms/review_text.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace talmora::text {

// Whether the folded word names a symptom felt or seen in a part of the body (dolor, edema,
// ardor), which an adjective of the part completes (dolor facial).
bool is_felt_symptom(std::string_view folded);

// Extends each one-word finding, and each symptom noun that no term covers (tos, dolor), over the
// complements of lists/complementos_de_sintoma.txt that follow it; a felt symptom also over "de"
// and the body part where it is felt, without the side (edema de manos, dolor de pie). The body
// part's own term is taken in. Keeps the candidates in word order.
void extend_symptom_names(const ReviewText& text, std::vector<TermCandidate>& candidates);

}  // namespace talmora::text
