#pragma once
// A symptom named by an everyday word (pica, aislamiento, confusión) counts only where it is
// listed among findings: "palidez mucocutánea y pica".

#include <vector>

#include "talmora/text/terms/review_text.hpp"

namespace talmora::text {

// Adds as findings the words of lists/sintomas_de_palabra_corriente.txt that a comma, "y" or
// "e" joins to a finding among `candidates`, before or after it, and keeps them in order.
void add_coordinated_symptoms(const ReviewText& text, std::vector<TermCandidate>& candidates);

}  // namespace talmora::text
