#pragma once
// A symptom named by an everyday word (pica, aislamiento, confusión) counts only where it is
// listed among findings, "palidez mucocutánea y pica", or the history opens it: "consulta
// por cansancio".

#include <vector>

#include "talmora/text/terms/review_text.hpp"

namespace talmora::text {

// Adds as findings the words of lists/sintomas_de_palabra_corriente.txt that a comma, "y" or
// "e" joins to a finding among `candidates`, before or after it, or that follow the opening
// of a reason for a visit or an illness ("consulta por", "cuadro de dos días de") or, in a
// text with another finding, a verb of the history ("refiere", "niega"); keeps them in order.
void add_coordinated_symptoms(const ReviewText& text, std::vector<TermCandidate>& candidates);

}  // namespace talmora::text
