#pragma once
// Puts back written accents that the recogniser left out, with the Speller alone: a word
// the dictionary does not know takes the accented spelling the engine suggests
// ("tambien" -> "también"); after an article, determiner or preposition a word takes the
// one accent the dictionary accepts ("el medico" -> "el médico"). Safe from any thread
// sharing the Speller; the accent search is remembered in the Speller's correction cache.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "talmora/text/pipeline/token.hpp"
#include "talmora/text/spelling/speller.hpp"

namespace talmora::text {

// Words after which the context step works, compared with the lower-case previous word.
inline constexpr std::array<std::string_view, 33> ACCENT_CONTEXT_WORDS = {
    "el",   "la",    "los",   "las",   "un",    "una",  "unos", "unas", "del", "al",   "este",
    "esta", "estos", "estas", "ese",   "esa",   "esos", "esas", "su",   "sus", "cada", "otro",
    "otra", "dicho", "dicha", "nuevo", "nueva", "de",   "con",  "sin",  "en",  "por",  "para"};

// The accented lower-case form of a lower-case word: the spelling that differs from it only
// in accents, has as many characters and more accented vowels, and that the dictionary
// accepts (with a capital initial too). When several do, the engine's suggestion order
// chooses. None when there is no such spelling. The engine's full suggestion search costs
// tens of milliseconds a word, so it runs only to choose between such spellings.
std::optional<std::string> accented_form(const Speller& speller, std::string_view lower_word);

// Same length as the input; unknown words of four letters or more may gain accents,
// except a word with a capital inside a sentence: a name keeps the speaker's spelling.
Tokens restore_word_accents(const Speller& speller, Tokens tokens);

// Same length as the input; words after ACCENT_CONTEXT_WORDS may gain one accent.
Tokens restore_context_accents(const Speller& speller, Tokens tokens);

}  // namespace talmora::text
