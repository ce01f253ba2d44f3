#pragma once
// A vaccine is named by "vacuna" with its kind (vacuna neumocócica conjugada, vacuna triple
// viral, vacuna BCG) or with what it protects against (vacuna contra la influenza, vacuna
// de hepatitis B): one medicine, whole.

#include <vector>

#include "talmora/text/terms/review_text.hpp"

namespace talmora::text {

// Adds each vaccine so named as a medicine, taking in the disease found inside its name,
// and keeps `candidates` in word order. A "vacuna" already listed with its name is left as
// it is, and "vacuna" alone is none.
void add_vaccine_names(const ReviewText& text, std::vector<TermCandidate>& candidates);

}  // namespace talmora::text
