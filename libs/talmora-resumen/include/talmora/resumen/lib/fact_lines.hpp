#pragma once
// Fact lines of a summary and their time stamps: "[hh:mm:ss]" (any two digits each)
// at the start of transcript paragraphs and of the model's fact lines.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace talmora::resumen {

// Whether the 10 bytes of `text` from `at` form a stamp.
bool is_stamp_at(std::string_view text, std::size_t at);

// The stamps that begin the texts (those at least 10 bytes long that begin with one).
std::set<std::string, std::less<>> paragraph_stamps(const std::vector<std::string>& texts);

// Scans for stamps: one in `known` stays; any other becomes `replacement`, or, when
// `replacement` is empty, is deleted together with one space right after it.
std::string rewrite_stamps(std::string_view text, const std::set<std::string, std::less<>>& known,
                           std::string_view replacement);

// The unique fact lines of a development: bullets under a stamp line carry its stamp.
std::vector<std::string> parse_fact_lines(std::string_view text);

// Lower-cases A-Z and strips the acute accent and diaeresis of the Spanish vowels;
// every other character (ñ included) stays.
std::string fold_for_match(std::string_view text);

// Selected by the model, or holding one of the kind's keywords once folded.
bool is_key_fact(bool is_law, std::string_view line, bool selected);

}  // namespace talmora::resumen
