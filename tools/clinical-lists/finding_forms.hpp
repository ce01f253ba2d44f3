#pragma once
// The words of the es_CO dictionary that end like a finding (dosis, nostalgia, injuria), which
// the review does not take for one by their ending.

#include <string>
#include <vector>

#include "dictionary.hpp"
#include "list_file.hpp"

namespace clinical_lists {

// The plain keys of the dictionary's words and names that end in one of `endings` (the
// entries of libs/talmora-text/lists/terminaciones_de_hallazgo.txt), one per line.
ListFile build_finding_form_words(const Dictionary& dictionary,
                                  const std::vector<std::string>& endings);

}  // namespace clinical_lists
