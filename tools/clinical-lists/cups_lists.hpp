#pragma once
// Laboratory and imaging exams, and procedures, from the CUPS reference table of SISPRO.

#include "accents.hpp"
#include "csv_table.hpp"
#include "list_file.hpp"

namespace clinical_lists {

struct CupsLists {
  ListFile exams;
  ListFile procedures;
  ListFile procedure_heads;  // the nouns that head procedure names before "de"
};

// The spellings of the CUPS names, which are written with their accents: the majority
// spelling of a word there also serves the CIE-10 names, which lack them.
SpellingVotes cups_spelling_votes(const CsvTable& cups);

CupsLists build_cups_lists(const CsvTable& cups, const AccentRestorer& accents,
                           const SpellingVotes& votes);

}  // namespace clinical_lists
