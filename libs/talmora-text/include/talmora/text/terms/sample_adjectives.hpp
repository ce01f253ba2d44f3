#pragma once
// A lab test the lists name with its sample after "en" (osmolaridad en orina, cortisol en
// suero) is dictated with the sample's adjective instead (osmolaridad urinaria, cortisol
// sérico): one exam, whole.

#include <string_view>
#include <vector>

#include "talmora/text/terms/review_text.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace talmora::text {

// The sample a folded adjective names (urinaria: "orina", séricos: "suero", plasmático:
// "plasma"), or empty.
std::string_view sample_of_adjective(std::string_view folded);

// Makes one exam of the words before such an adjective that a listed exam names with "en"
// and that sample, with the adjective, and keeps the candidates in word order.
void add_exams_by_sample_adjective(const TermIndex& index, const ReviewText& text,
                                   std::vector<TermCandidate>& candidates);

}  // namespace talmora::text
