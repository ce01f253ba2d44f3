#pragma once
// Numbered list items said as a number word and "punto" at the start of a line ("uno
// punto cefalea tensional" is "1. Cefalea tensional"). Pure, safe from any thread.

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// A number word from "uno" to "diez" that opens the text or a line, followed by a full
// stop and a word that is no number, is written in digits. Runs after the full stops are
// written.
Tokens number_list_items(Tokens tokens);

}  // namespace talmora::text
