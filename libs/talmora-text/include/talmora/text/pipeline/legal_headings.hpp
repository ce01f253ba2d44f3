#pragma once
// Legal documents set their decision word and numbered points in capitals at the start
// of a line («RESUELVE:», «PRIMERO.») and cite laws with a capital initial («Ley 100»).
// This step writes those words so, whatever case they arrive in. Pure; any thread.

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// Same tokens, same order; only the text of some Word tokens changes.
Tokens format_legal_headings(Tokens tokens);

}  // namespace talmora::text
