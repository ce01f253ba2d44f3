#pragma once
// Abbreviations whose point ends no sentence ("a. m.", "Dr.", "E. coli"): the built-in
// list (lists/abreviaturas.txt) joins each one's letters and points into words written
// as the list writes them, so that the next word keeps its lower case. Pure functions,
// safe from any thread.

#include <cstddef>
#include <string_view>
#include <vector>

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// The text of the built-in abbreviation list.
std::string_view abbreviation_list_text();

// Each listed abbreviation, as a Word followed by a "." mark per point, becomes its
// written pieces as Words ("a" "." "m" "." -> "a." "m."). When a further "." follows, the
// last piece leaves its point to that mark, which then ends the sentence.
Tokens join_abbreviations(Tokens tokens);

// Whether a listed abbreviation of several words ("a. m.", "D. C.", "E. coli") stands in
// the words of a finished text across the gap before words[gap]: it begins before the gap
// and ends after it.
bool abbreviation_spans(const std::vector<std::string_view>& words, std::size_t gap);

}  // namespace talmora::text
