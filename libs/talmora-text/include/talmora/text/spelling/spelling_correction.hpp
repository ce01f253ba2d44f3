#pragma once
// The spelling step of the pipelines: repairs medicine names that the recogniser wrote as
// similar-sounding words or split into two or three ("para cetamol" -> "paracetamol").
// Ordinary misspellings are left as they are. Safe from any thread sharing the Speller.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "talmora/text/pipeline/token.hpp"
#include "talmora/text/spelling/speller.hpp"

namespace talmora::text {

// Short function words and the words of the spoken punctuation commands (still plain
// words when this step runs); compared with the lower-case word byte for byte.
inline constexpr std::array<std::string_view, 27> SPELLING_STOP_WORDS = {
    "a",    "o",    "y",     "al",     "de",     "la",    "el",      "un",       "en",
    "se",   "no",   "del",   "los",    "las",    "una",   "con",     "sin",      "por",
    "coma", "para", "punto", "puntos", "aparte", "línea", "párrafo", "comillas", "paréntesis"};

// A drug name for a run of tokens: the key distance, how many tokens it replaces (1 to 3)
// and the name as the list writes it.
struct SpellingMatch {
  std::size_t distance = 0;
  std::size_t token_count = 0;
  std::string name;
  bool operator==(const SpellingMatch&) const = default;
};

// The lower-case text of a Word that may join a drug-name run: only letters, not a stop
// word, not a spoken-number word, not a route or insulin type ("im", "nph").
std::optional<std::string> joinable_word(const Token& token);

// The best drug name for a run of one to three tokens starting at position. A run of two or
// three is taken only when the name needs each of its words: one whose name sounds as close
// without its first or last word leaves that word to stand on its own.
std::optional<SpellingMatch> suggest_correction(const Speller& speller, const Tokens& tokens,
                                                std::size_t position);

Tokens correct_spelling(const Speller& speller, const Tokens& tokens);

}  // namespace talmora::text
