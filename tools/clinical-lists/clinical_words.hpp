#pragma once
// The generated clinical words: the words of the clinical term lists that are valid
// spelling but unknown to the Spanish dictionary, so that the speller accepts them.

#include <vector>

#include "dictionary.hpp"
#include "list_file.hpp"

namespace clinical_lists {

// A word is kept when it is made of Spanish letters only, has at least three characters
// and at most one written accent, the dictionary rejects it, and neither a dictionary form
// nor an accented word of the lists shares its plain key (otherwise it is a known word
// written without its accent or ñ). Of several accented spellings of one word the most
// frequent in the lists is kept. Lower-case Roman numerals (viii, iiia) are not words.
// `plain_words` (written by hand) are kept as written whenever the dictionary rejects them,
// even where a dictionary form with an accent shares their plain key: the adjective
// "segmentarias" beside the verb form "segmentarías".
ListFile build_clinical_words(const std::vector<const ListFile*>& term_lists,
                              const Dictionary& dictionary,
                              const std::vector<std::string>& plain_words = {});

}  // namespace clinical_lists
