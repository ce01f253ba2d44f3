#pragma once
// Medicine names that the recogniser splits after a prefix ("levo tiroxina") joined again,
// from the built-in list of prefixes (lists/prefijos_farmacos.txt). Pure, safe from any
// thread.

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// A listed prefix and the word after it become one word when together they are a word of
// a medicine name of the drug lists ("levotiroxina"); otherwise both stay as said.
Tokens join_drug_prefixes(Tokens tokens);

}  // namespace talmora::text
