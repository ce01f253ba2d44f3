#pragma once
// Word helpers shared by the list builders: case, accent-free keys, splitting and joining.

#include <string>
#include <string_view>
#include <vector>

namespace clinical_lists {

// Full Unicode lower case.
std::string lower(std::string_view text);

// The lookup key of a word: lower case, accents and diaeresis removed, ñ as n. The
// government tables write MUÑECA as MUNECA, so the key must not tell n from ñ.
std::string plain_key(std::string_view word);

// True when every character is a letter of Spanish spelling: a-z, ñ, á é í ó ú, ü.
bool is_spanish_letters(std::string_view word);

// True when the word holds a letter outside a-z (an accent, ñ or ü).
bool has_marked_letter(std::string_view word);

// Number of acute-accented vowels.
int count_acute(std::string_view word);

// The words of a text at Unicode white space.
std::vector<std::string> split(std::string_view text);

std::string join(const std::vector<std::string>& words, std::string_view separator = " ");

// Collapses runs of white space to one blank and trims both ends.
std::string squeeze(std::string_view text);

// The plural of a Spanish noun or adjective in lower case (hígado -> hígados,
// tendón -> tendones, tórax -> tórax, nariz -> narices).
std::string plural(std::string_view word);

// The plural of a name: its words up to the first "de", "del" or other joining word
// take the plural; the rest is kept (arteria hepática -> arterias hepáticas,
// hueso del carpo -> huesos del carpo).
std::string plural_phrase(std::string_view phrase);

// First letter of each word in upper case, the rest in lower case.
std::string capitalize_words(std::string_view text);

}  // namespace clinical_lists
