#pragma once
// Routes of administration and insulin types said as letters after a medicine or a dose
// ("ketorolaco im", "30 mg iv", "insulina nph"), from the built-in list
// (lists/vias_administracion.txt): written in capitals there, and never taken for part of
// a misheard medicine name. Pure functions, safe from any thread.

#include <string_view>

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// The text of the built-in list of routes and insulin types.
std::string_view route_list_text();

// Whether a lower-case word is one of the listed routes or insulin types ("im", "nph").
bool is_route_word(std::string_view lower);

// Each listed route or insulin type said in lower case right after a word of a medicine
// name of the drug lists, or after a dose (a number, alone or with its unit: "una
// ampolla", "30 mg", "diez unidades"), is written as the list writes it.
Tokens write_routes(Tokens tokens);

}  // namespace talmora::text
