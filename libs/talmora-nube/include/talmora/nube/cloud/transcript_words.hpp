#pragma once
// Clean-up of the text the cloud service returns for one piece: decimal points
// written as commas, and no more words than a speaker could say in the piece.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/unicode.hpp"

namespace talmora::nube {

// The words of a text (maximal runs of non-White_Space characters), as views into it.
using base::split_words;

// Writes "," for a decimal point: "3.5" → "3,5", "0.125" → "0,125"; thousands points
// ("1.500", "1.234.567") and anything else stay.
std::string decimal_point_to_comma(std::string_view text);

// What the words cap kept of a piece's text, and how many of its words it left out.
struct CappedText {
  std::string text;
  std::size_t omitted = 0;
};

// Given the words of a text longer than `limit` words, how many leading words to keep
// (a count above `limit` counts as `limit`).
using CutChooser =
    std::function<std::size_t(const std::vector<std::string_view>& words, std::size_t limit)>;

// The text trimmed, with decimal commas, cut to at most ceil(seconds × 6 + 4) words and
// joined with single spaces. Without a chooser the cut falls right after the limit.
CappedText limit_words_to_duration(std::string_view text, double seconds,
                                   const CutChooser& choose_cut = {});

}  // namespace talmora::nube
