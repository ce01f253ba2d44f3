#pragma once
// Short disease names from the CIE-10 reference table of SISPRO (MinSalud).

#include <string>
#include <vector>

#include "accents.hpp"
#include "csv_table.hpp"
#include "list_file.hpp"

namespace clinical_lists {

// `votes` are the CUPS spellings (the CIE-10 table has no accents of its own). A one-word
// name in `everyday_symptoms` is left out: the review reads it only where a history tells it.
ListFile build_disease_list(const CsvTable& cie10, const AccentRestorer& accents,
                            const SpellingVotes& votes,
                            const std::vector<std::string>& everyday_symptoms);

// For the cross-check report: the CIE-10 names of the table with their codes, as the
// disease list spells them (accents restored, no qualifiers cut).
std::vector<std::pair<std::string, std::string>> restored_cie10_names(const CsvTable& cie10,
                                                                      const AccentRestorer& accents,
                                                                      const SpellingVotes& votes);

}  // namespace clinical_lists
