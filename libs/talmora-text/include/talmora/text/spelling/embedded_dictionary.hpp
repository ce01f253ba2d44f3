#pragma once
// The Spanish (Colombia) Hunspell dictionary compiled into the program: the affix file
// and the word file of the dictionary-es-co package, adjusted at build time (UTF-8 flags,
// six MAP groups). Licence: GPL-3.0, LGPL-3.0 or MPL-1.1; its text ships with the program.

#include <string_view>

namespace talmora::text {

std::string_view es_co_affix_text();
std::string_view es_co_word_text();

}  // namespace talmora::text
