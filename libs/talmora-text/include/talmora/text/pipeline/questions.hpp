#pragma once
// Spanish questions open with "¿": a question dictated with its closing mark alone ("tiene
// dolor signo de interrogación") gets its opening mark too. Pure; any thread.

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// Before each sentence that a "?" closes and that holds no "¿", a "¿" mark: at the start
// of the sentence, after the last ".", "!", "?" or ":" mark, line or paragraph break, or a
// template text ending in one of them.
Tokens open_questions(Tokens tokens);

}  // namespace talmora::text
