#pragma once
// The two lists taken from the national drug code list (CUM, INVIMA): the active
// principles by their ATC names, and the brand names with their active principle.

#include <map>
#include <string>
#include <vector>

#include "accents.hpp"
#include "csv_table.hpp"
#include "dictionary.hpp"
#include "list_file.hpp"

namespace clinical_lists {

struct DrugLists {
  ListFile principles;
  ListFile brands;
  // Each ATC description as the principle list names it (empty when it names none).
  std::map<std::string, std::string> names_by_description;
  // Plain keys of the principles and of the Spanish name table.
  std::vector<std::string> known_keys;
};

// `dci` is the SISPRO table of international non-proprietary names and `forms` the
// dosage-form table; both only tell generic product names and form words apart from
// brands.
DrugLists build_drug_lists(const CsvTable& cum, const CsvTable& dci, const CsvTable& forms,
                           const AccentRestorer& accents, const Dictionary& dictionary);

}  // namespace clinical_lists
