#pragma once
// Where a recognised text that must be shortened may end: the cut falls between two
// words of its finished text (process_dictation), never inside a number, a spoken
// punctuation mark, a heading or a listed abbreviation. Pure; safe from any thread.

#include <cstddef>
#include <string_view>
#include <vector>

#include "talmora/text/pipeline/processor.hpp"

namespace talmora::text {

// The largest count of leading words, at most `limit`, whose finished text is the
// finished text of all the words up to a gap between two of its words, where no number
// touches the gap ("5 | mg", "de | 2015") and no listed abbreviation runs across it
// ("a. | m."). 0 when no such count exists; all the words when there are no more than
// `limit`.
std::size_t finished_text_cut(const Processor& processor,
                              const std::vector<std::string_view>& words, std::size_t limit);

}  // namespace talmora::text
