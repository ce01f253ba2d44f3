#pragma once
// Names that look or sound like a medicine, exam or procedure and could have been meant
// instead: the known confusions first, then close names from the same list.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/text/terms/term_index.hpp"

namespace talmora::text {

// 1 - (Levenshtein distance over characters) / (the longer length); 1 when both are empty.
float edit_similarity(std::u32string_view a, std::u32string_view b);

// Which close names may be offered: never a name of the same substance or exam, and only
// names of the term's own kind when one is given (an exam is no procedure's look-alike).
struct LookAlikeScope {
  std::uint32_t substance = 0;  // the term's substance; 0 for none
  std::optional<TermKind> kind;
  // The substances of the listed pair names, so that no close name repeats one.
  const TermKeyMap<std::uint32_t>* substances = nullptr;
};

// The look-alike names for a term as written, from one list and its confusion map: the
// mapped names in their listed order, then close names until there are three in all. A
// folded name of four characters or fewer gets none.
std::vector<std::string> find_similar_terms(std::string_view written,
                                            const std::vector<LookAlikeName>& names,
                                            const TermKeyMap<std::vector<std::string>>& confusables,
                                            const LookAlikeScope& scope = {});

}  // namespace talmora::text
