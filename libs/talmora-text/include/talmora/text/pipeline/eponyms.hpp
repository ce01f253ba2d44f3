#pragma once
// Medical eponyms and named scales written with their capitals ("signo de Murphy",
// "lactato de Ringer", "escala de Glasgow"), from the built-in list (lists/eponimos.txt),
// as a dictionary layer below the others. A name that is also a common word ("down",
// "boston") is written so only after a word that names a sign, scale or disease.

#include <string>
#include <string_view>

namespace talmora::text {

// The text of the built-in eponym list.
std::string_view eponym_list_text();

// Whether the word, in any case and with or without its accents, is a name of the list.
bool is_eponym(std::string_view word);

// The list as a dictionary layer ("spoken<TAB>written" lines): each name in lower case,
// without its accents, and with its hyphens as blanks; a common-word name only behind
// its context words ("síndrome de down", "escala boston").
std::string eponym_layer_text();

}  // namespace talmora::text
