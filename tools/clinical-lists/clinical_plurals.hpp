#pragma once
// The plurals of one-word diseases, findings, exams and procedures (hemocultivos,
// adenopatías, biopsias), which the review finds like their singulars.

#include <string>
#include <vector>

#include "list_file.hpp"

namespace clinical_lists {

// "plural TAB singular" for each one-word entry of `lists` that is neither a plural nor an
// abbreviation (TAC),
// whose plural is new to the lists and not among `everyday` (written by hand: plurals
// whose everyday sense comes first, such as "gotas" of a prescription or "comas").
ListFile build_plural_list(const std::vector<const ListFile*>& lists,
                           const std::vector<std::string>& everyday);

}  // namespace clinical_lists
