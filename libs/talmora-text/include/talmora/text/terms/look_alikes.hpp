#pragma once
// Names that look or sound like a medicine, exam or procedure and could have been meant
// instead: the known confusions first, then close names from the same list.

#include <string>
#include <string_view>
#include <vector>

#include "talmora/text/terms/term_index.hpp"

namespace talmora::text {

// 1 - (Levenshtein distance over characters) / (the longer length); 1 when both are empty.
float edit_similarity(std::u32string_view a, std::u32string_view b);

// The look-alike names for a term as written, from one list and its confusion map: the
// mapped names in their listed order, then close names until there are three in all. A
// folded name of four characters or fewer gets none.
std::vector<std::string> find_similar_terms(
    std::string_view written, const std::vector<LookAlikeName>& names,
    const TermKeyMap<std::vector<std::string>>& confusables);

}  // namespace talmora::text
