#pragma once
// The Spanish texts that the summary builder sends to the model, for a court hearing
// (is_law) or a medical consultation; they are part of the product, byte for byte.

#include <span>
#include <string>
#include <string_view>

namespace talmora::resumen {

// What matters in this kind of recording (the fact extraction's guide).
std::string_view importance_text(bool is_law);
// What someone who was not there must know first (the selection's guide).
std::string_view essentials_text(bool is_law);
// The heading lines the selection must always keep.
std::string_view heading_text(bool is_law);
// The six rules, joined by line ends.
std::string_view rules_text();
// Folded keywords that make a fact line essential on their own.
std::span<const std::string_view> key_fact_keywords(bool is_law);

// The system and user texts of one fact-extraction request; `label` reads "2 de 5".
std::string extraction_system_text(bool is_law);
std::string extraction_user_text(std::string_view piece, std::string_view label);

// The system and user texts of one selection request over a numbered list (each line
// "N. fact\n").
std::string selection_system_text(bool is_law);
std::string selection_user_text(std::string_view numbered_list);

}  // namespace talmora::resumen
