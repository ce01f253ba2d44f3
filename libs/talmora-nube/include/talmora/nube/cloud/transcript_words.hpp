#pragma once
// Clean-up of the text the cloud service returns for one piece: decimal points
// written as commas, and no more words than a speaker could say in the piece.

#include <string>
#include <string_view>

#include "talmora/base/unicode.hpp"

namespace talmora::nube {

// The words of a text (maximal runs of non-White_Space characters), as views into it.
using base::split_words;

// Writes "," for a decimal point: "3.5" → "3,5", "0.125" → "0,125"; thousands points
// ("1.500", "1.234.567") and anything else stay.
std::string decimal_point_to_comma(std::string_view text);

// The text trimmed, with decimal commas, cut to its first ceil(seconds × 6 + 4) words
// and joined with single spaces.
std::string limit_words_to_duration(std::string_view text, double seconds);

}  // namespace talmora::nube
