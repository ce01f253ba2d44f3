#pragma once
// The names that stand for one substance or one exam (atorvastatin and atorvastatina,
// noradrenalina and norepinefrina, glicemia and glucemia): the review never offers one of
// them as the look-alike of another.

#include <map>
#include <string>
#include <vector>

#include "csv_table.hpp"
#include "list_file.hpp"

namespace clinical_lists {

// Groups the names of one substance from the national drug code list: the name of an ATC
// description and the single principle its registrations name (ATORVASTATIN registered as
// ATORVASTATINA CALCICA), and the descriptions of one ATC code, when the two are spellings
// of one name. `names_by_description`
// gives each description's name as the principle list writes it (empty for none);
// `known` holds the plain keys of principle names (the list and the Spanish name table).
// `synonyms` are pairs written by hand. Each line of the result is one group of plain
// keys joined by TABs.
ListFile build_same_substance_list(const CsvTable& cum,
                                   const std::map<std::string, std::string>& names_by_description,
                                   const std::vector<std::string>& known,
                                   const std::map<std::string, std::string>& synonyms);

}  // namespace clinical_lists
