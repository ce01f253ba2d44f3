#pragma once
// Spanish number words written the Colombian way: decimal comma (36,8), a thousands
// point above four digits (1500, 15.000), money ($1.500), clock times (3:40), blood
// pressure (120/80 mmHg), unit symbols (5 mg, 38 °C) and digit-by-digit strings; also
// numbers that name things: dotted numbering (2.2.4.6), court rulings (T-406) and
// vitamins (B12).
// Small lone numbers stay in words unless a unit, date or context word makes them a
// quantity. Pure functions, safe from any thread.

#include <cstdint>
#include <optional>
#include <string_view>

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// Number phrases among the Word tokens become digits; every other token is copied.
// `is_law` also reads two numbers joined by "punto" after "artículo", "numeral" or
// "literal" as article numbering (2.2) rather than a decimal.
Tokens convert_spoken_numbers(const Tokens& tokens, bool is_law = false);

// True for a lower-case value word ("cero" ... "novecientas") or "mil", "millon",
// "millón", "millones".
bool is_number_word(std::string_view lower_word);

// The value of a lower-case value word ("cero" ... "novecientas"), or nothing.
std::optional<std::uint64_t> number_word_value_of(std::string_view lower_word);

}  // namespace talmora::text
