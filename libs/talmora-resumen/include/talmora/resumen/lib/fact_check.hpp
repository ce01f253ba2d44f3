#pragma once
// The check of a finished summary against its transcript, on the computer and without
// the model: the numbers and drug names of the summary that the transcript lacks.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "talmora/text/terms/term_index.hpp"

namespace talmora::resumen {

// Hours such as 9:30 or 10:30:15: two or three parts of one or two digits.
bool is_time_like(std::string_view token);

// The number tokens of the text: cut at white space, brackets, parentheses, quotes and
// semicolons, trimmed to their first and last ASCII digit, clock times left out, and
// every "." removed (1.500.000 and 1500000 are one number).
std::unordered_set<std::string> collect_numbers(std::string_view text);

// The summary's numbers that the transcript lacks, in byte order, then the drug names
// of the summary that the folded transcript does not hold, each once (folded), as first
// written in the summary.
std::vector<std::string> find_unsupported_facts(std::string_view summary,
                                                std::string_view transcript,
                                                const text::TermIndex& index);

}  // namespace talmora::resumen
