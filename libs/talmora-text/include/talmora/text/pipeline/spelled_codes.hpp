#pragma once
// Codes spelled letter by letter and digit by digit after a word that announces one
// ("placas ene equis zeta cuatro cinco seis" is "placas NXZ456"). Pure, safe from any
// thread.

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// Right after a word of the code list marked "letras" (placa, radicado, sigla, código),
// two or more words that are each a letter name or a digit, at least one a letter, become
// one Word. Vowels said alone and "de" are also words and end the code; a code followed by
// a number word is part of a larger number and is left alone. Runs before the number step.
Tokens join_spelled_codes(Tokens tokens);

}  // namespace talmora::text
