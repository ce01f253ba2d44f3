#pragma once
// A symptom named with its complements: "disnea de esfuerzo", "tos seca", "diarrea con
// sangre", "edema de manos". The symptom noun alone stays what it was.

#include <cstddef>
#include <string_view>
#include <vector>

#include "talmora/text/terms/review_text.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace talmora::text {

// Where the body part named by "de" or "del" (and la, los or las) after word end - 1 starts;
// end when those words do not follow: fractura de la clavícula, edema de manos.
std::size_t part_after_de(const ReviewText& text, std::size_t end);

// The end of the body part [first, end) without its side: pie derecho is pie.
std::size_t end_without_side(const ReviewText& text, std::size_t first, std::size_t end);

// Whether the folded word names a symptom felt or seen in a part of the body (dolor, edema,
// ardor), which an adjective of the part completes (dolor facial).
bool is_felt_symptom(std::string_view folded);

// Extends each one-word finding, and each symptom noun that no term covers (tos, dolor), over the
// complements of lists/complementos_de_sintoma.txt that follow it and "tipo" with the kind it
// is likened to (estertores tipo velcro); a felt symptom also over "de"
// and the body part where it is felt, without the side (edema de manos, dolor de pie). The body
// part's own term is taken in. Keeps the candidates in word order.
void extend_symptom_names(const ReviewText& text, std::vector<TermCandidate>& candidates);

}  // namespace talmora::text
