#pragma once
// The salts and the vitamins that the registrations of the national drug code list name
// in their principle column and a prescription dictates whole: "sulfato de zinc",
// "bicarbonato de sodio", "vitamina D3".

#include <set>
#include <string>

#include "csv_table.hpp"

namespace clinical_lists {

// The plain keys ("sulfato de zinc", "vitamina d3") named so by at least two registrations:
// a salt is its anion word (-ato, -uro, -ito, -óxido) with "de" and a metal or a principle of
// `known` after it, and a vitamin its letter with the number of its form (B12, D3, K1).
std::set<std::string> salts_and_vitamins(const CsvTable& cum, const std::set<std::string>& known);

// The plain keys ("nitrato de plata", "permanganato de potasio") of the salts of a metal that
// the SISPRO table of international non-proprietary names writes metal first ("PLATA
// NITRATO"), in the order a prescription says them.
std::set<std::string> salts_named_metal_first(const CsvTable& dci);

}  // namespace clinical_lists
