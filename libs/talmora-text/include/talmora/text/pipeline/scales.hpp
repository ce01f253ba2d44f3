#pragma once
// Scales and classifications whose grade or score is dictated right after their name
// ("BI-RADS 4", "TIMI 3"), from the built-in list (lists/escalas.txt). Pure, safe from any
// thread.

#include <string_view>

namespace talmora::text {

// The text of the built-in list of graded scales.
std::string_view scale_list_text();

// Whether a lower-case word is the written name of a listed scale ("bi-rads", "timi").
bool is_graded_scale(std::string_view lower);

}  // namespace talmora::text
