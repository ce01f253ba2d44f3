#pragma once
// Accents the speller cannot see because the form without them is a word too: a verb
// after "se", "le" or "lo" or a masculine noun, where the words before it leave one reading
// ("se continúa cefazolina", "el médico le solicitó", "el dolor continúa"), and "día", from
// the built-in lists
// (lists/acentos_por_contexto.txt, lists/sujetos_de_narracion.txt). Where the words
// before allow another reading ("yo le solicito"), the word stays as it came. Pure, safe
// from any thread.

#include <string_view>

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// The texts of the built-in lists of forms and of subjects.
std::string_view context_accent_list_text();
std::string_view narration_subject_list_text();

// Same length as the input; only listed words in lower case or with a capital initial
// change, and only their accents.
Tokens accent_by_context(Tokens tokens);

}  // namespace talmora::text
