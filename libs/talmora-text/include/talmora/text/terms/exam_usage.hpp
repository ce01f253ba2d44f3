#pragma once
// Exams that a note names by how it uses them rather than by a listed name: a manoeuvre
// named after a person with its result (Tinel y Phalen positivos, signo de Murphy
// positivo) and a lab abbreviation with its value or result (PaCO2 de 68, HLA-B27
// positivo).

#include <string_view>
#include <vector>

#include "talmora/text/terms/review_text.hpp"

namespace talmora::text {

// Whether a written word is an abbreviation in capitals (DLCO, PaCO2, pCO2, HLA-B27, CAM):
// ASCII letters, digits and hyphens, a capital first or after one small letter, two capitals
// or more among three letters or more, and not a Roman numeral (grado III); "anti-" may
// lead it (anti-HCV).
bool is_capital_abbreviation(std::string_view written);

// Whether words i - 1 and i are joined by a slash alone (albúmina/creatinina, PaO2/FiO2).
bool joined_by_slash(const ReviewText& text, std::size_t i);

// Adds those exams among `candidates` (kept in word order) where they hold a listed term
// other than a body part, as a clinical text does; and makes an exam of a sign named after a
// person, or by a common noun after "de" (signo del pliegue), that the note reports positive
// or negative.
void add_exams_by_usage(const ReviewText& text, std::vector<TermCandidate>& candidates);

}  // namespace talmora::text
