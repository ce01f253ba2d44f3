#pragma once
// A letter said after a word that takes one ("onda t", "hepatitis tipo c", "vitamina d")
// written in capitals, from the built-in list (lists/palabras_con_letra.txt). Pure, safe
// from any thread.

#include <string_view>

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// The text of the built-in list of words that take a letter.
std::string_view letter_word_list_text();

// Each single lower-case letter right after a listed word is written in capitals; the
// letters that are also words ("a", "e", "o", "u", "y") are left as they came.
Tokens capitalize_clinical_letters(Tokens tokens);

}  // namespace talmora::text
