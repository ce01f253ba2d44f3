#pragma once
// Findings known by their ending alone: a word no clinical list holds that ends like a
// disease or a finding (gingivorragia, linfocitosis, esteatohepatitis) and that the es_CO
// dictionary does not know as another word (dosis, nostalgia, injuria).

#include "talmora/text/terms/review_text.hpp"

namespace talmora::text {

// Whether the word ends as lists/terminaciones_de_hallazgo.txt says, with at least three
// letters before the ending, and is no word of data/palabras_con_terminacion_clinica.txt.
bool is_finding_by_form(const ReviewWord& word);

}  // namespace talmora::text
