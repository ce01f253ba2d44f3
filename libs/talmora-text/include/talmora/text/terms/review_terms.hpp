#pragma once
// Finds, in a finished Spanish text, the clinical terms that a physician should check:
// medicines, diseases, body parts, exams and procedures, with look-alike names for
// medicines, exams and procedures. A pure function of the index and the text: one index
// may serve any number of threads at once.

#include <string_view>
#include <vector>

#include "talmora/text/terms/term_finding.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace talmora::text {

// The findings in text order; offsets count characters of `text`. Never fails: a text
// without words gives none.
std::vector<TermFinding> review_terms(const TermIndex& index, std::string_view text);

}  // namespace talmora::text
