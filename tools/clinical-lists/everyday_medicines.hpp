#pragma once
// The medicine names that are also ordinary Spanish words (the brands Balance and Meta,
// the principle hierro): the review counts them as medicines only where the text shows one.

#include <string>
#include <vector>

#include "dictionary.hpp"
#include "list_file.hpp"

namespace clinical_lists {

// `principles` are the hand-written principles with an everyday meaning, kept first and
// as written; then every brand whose words are all words of the dictionary, unless its
// name is also a medicine of `medicine_names` (aspirina is said as a medicine).
ListFile build_everyday_medicine_list(const std::vector<std::string>& principles,
                                      const ListFile& brands,
                                      const std::vector<const ListFile*>& medicine_names,
                                      const Dictionary& dictionary);

}  // namespace clinical_lists
