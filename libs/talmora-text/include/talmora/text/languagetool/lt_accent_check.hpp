#pragma once
// The contextual accent check's choice among LanguageTool's suggestions: only those of
// the accent rules (or spelling suggestions that add accents to an unknown word) whose
// replacement changes nothing but accents or letter case, applied from the end of the
// text so that no offset moves, an edit overlapping one already applied skipped.
// Pure functions; any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/text/languagetool/lt_reply.hpp"

namespace talmora::text {

// Rule ids whose matches are always considered; compared exactly, case included.
inline constexpr std::array<std::string_view, 21> ACCENT_RULE_IDS = {
    "SE",
    "MAS",
    "AUN",
    "AUN2",
    "COMO",
    "MI_TILDE",
    "TU_TILDE",
    "TE_TILDE",
    "DE_TILDE",
    "ESTA_TILDE",
    "ESTE_TILDE",
    "QUE_TILDE1",
    "QUE_TILDE2",
    "ESTAS_TILDE",
    "QUIEN_TILDE",
    "SI_AFIRMACION",
    "QUE_SIN_TILDE",
    "CUAL_CON_TILDE",
    "CUAL_SIN_TILDE",
    "EXCLAMATIVOS_TILDE",
    "INTERROGATIVOS_CON_TILDE_OS",
};

// One applied correction.
struct LtChange {
  std::string rule_id;
  std::string replaced;     // the matched text
  std::string replacement;  // what took its place
  bool operator==(const LtChange&) const = default;
};

// The corrected text and its changes in text order.
struct LtCorrection {
  std::string text;
  std::vector<LtChange> changes;
  bool operator==(const LtCorrection&) const = default;
};

// A kept match in byte offsets of the text that was sent; start <= end.
struct LtEdit {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string rule_id;
  std::string replaced;
  std::string replacement;
};

// Whether the session's speller knows a word.
using KnownWordTest = std::function<bool(std::string_view word)>;

// Picks the accent corrections out of a reply to a check of `text` and applies them.
LtCorrection apply_accent_matches(std::string_view text, const CheckResponse& reply,
                                  const KnownWordTest& is_known_word);

// The byte offset of a position counted in UTF-16 units, or nothing when it falls
// inside a surrogate pair or beyond the end.
std::optional<std::size_t> utf16_offset_to_byte(std::string_view text, uint64_t offset);

// How many characters are one of á é í ó ú Á É Í Ó Ú.
std::size_t count_accented_vowels(std::string_view text);

// True when a and b differ, yet agree once lower-cased and stripped of accents.
bool differs_only_in_accents(std::string_view a, std::string_view b);

// The characters of the text from the n-th (from 0) on; empty when it has n or fewer.
std::string skip_chars(std::string_view text, std::size_t n);

}  // namespace talmora::text
