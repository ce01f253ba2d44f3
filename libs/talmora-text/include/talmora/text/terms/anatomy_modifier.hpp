#pragma once
// Whether a word can extend an anatomical name (arteria + hepatica, region + lumbar).

#include <string_view>

#include "talmora/text/terms/term_index.hpp"

namespace talmora::text {

// Takes a folded word. `loose` also admits words with a few adjective endings (femoral,
// deltoides) that no anatomical name of the index derives.
bool is_anatomy_modifier(const TermIndex& index, std::string_view folded, bool loose);

}  // namespace talmora::text
