#pragma once
// The word "pos": the prefix of "posoperatorio" and "posparto" when the recogniser split
// it from its word, the health plan POS where it stands as a noun ("servicios del POS"),
// else the word as said ("en pos de"). Pure functions, safe from any thread.

#include "talmora/text/pipeline/token.hpp"
#include "talmora/text/spelling/spelling_service.hpp"

namespace talmora::text {

// Each Word "pos" (any case but all capitals) joins the next word when the speller knows
// the joined word; otherwise, after "el", "del", "al", "plan", "servicio", "servicios" or
// "no", it becomes "POS". Without a speller nothing is joined.
Tokens read_pos(Tokens tokens, const SpellingService* speller);

}  // namespace talmora::text
