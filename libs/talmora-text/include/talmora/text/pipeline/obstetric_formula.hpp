#pragma once
// The obstetric formula said letter by letter ("ge tres pe dos ce uno a cero") written as
// one word (G3P2C1A0). Pure, safe from any thread.

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// Gestations ("ge") and births ("pe"), each with its count, then any of caesareans
// ("ce"), abortions ("a") and living children ("ve"), each at most once, become one Word.
// Runs before the number step, while the counts are still words.
Tokens write_obstetric_formulas(Tokens tokens);

}  // namespace talmora::text
