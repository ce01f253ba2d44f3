#pragma once
// Short disease names from the CIE-10 reference table of SISPRO (MinSalud).

#include "accents.hpp"
#include "csv_table.hpp"
#include "list_file.hpp"

namespace clinical_lists {

// `votes` are the CUPS spellings (the CIE-10 table has no accents of its own).
ListFile build_disease_list(const CsvTable& cie10, const AccentRestorer& accents,
                            const SpellingVotes& votes);

// For the cross-check report: the CIE-10 names of the table with their codes, as the
// disease list spells them (accents restored, no qualifiers cut).
std::vector<std::pair<std::string, std::string>> restored_cie10_names(const CsvTable& cie10,
                                                                      const AccentRestorer& accents,
                                                                      const SpellingVotes& votes);

}  // namespace clinical_lists
