#pragma once
// The parts of the body: structures written by hand, completed with the anatomical sites
// that the CIE-10 and CUPS names mention, each with its plural.

#include <string>
#include <vector>

#include "list_file.hpp"

namespace clinical_lists {

// `structures` are the hand-written names (singular); `names` the accent-restored,
// lower-case CIE-10 and CUPS names to search for sites. Every name whose head word is the
// head of a hand-written structure is extended over the adjectives that follow it and a
// "de" + structure complement.
ListFile build_anatomy_list(const std::vector<std::string>& structures,
                            const std::vector<std::string>& names);

}  // namespace clinical_lists
