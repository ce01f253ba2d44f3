#pragma once
// A poisoning or an allergy is named by the substance that causes it: "intoxicación por
// acetaminofén", "alergia a la penicilina" are one diagnosis, and the medicine inside is
// no medicine given.

#include <vector>

#include "talmora/text/terms/review_text.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace talmora::text {

// Makes each disease among `candidates` headed by intoxicación, envenenamiento, sobredosis,
// alergia or hipersensibilidad one diagnosis with the medicine after "por", "de", "con" or
// "a" (and an article), taking in the medicine's candidate, and keeps them in word order.
void add_substance_diseases(const TermIndex& index, const ReviewText& text,
                            std::vector<TermCandidate>& candidates);

}  // namespace talmora::text
