#pragma once
// The accent folding behind every word comparison that ignores accents: the acute,
// grave and diaeresis vowels of Spanish text become plain vowels; ñ and Ñ are kept.

#include <string>
#include <string_view>

namespace talmora::text {

// Replaces Á É Í Ó Ú Ü by A E I O U U and à á ä è é ë ì í ï ò ó ö ù ú ü by their plain
// vowels, character by character. Every other byte sequence is copied unchanged.
std::string strip_accents(std::string_view text);

}  // namespace talmora::text
