/*
 * Sets the case of legal words in place, by the tokens around them. An instrument word before a
 * number gets a capital, while heading words at a line start and ordinals that open a numbered
 * point are put in capitals. Tokens are neither added nor removed, so the indexes stay valid
 * throughout the pass.
 */
#include "talmora/text/pipeline/legal_headings.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "word_case.hpp"

namespace talmora::text {
namespace {

constexpr std::string_view HEADING_WORDS[] = {
    "primero", "segundo", "tercero",  "cuarto",  "quinto", "sexto",  "séptimo", "octavo",
    "noveno",  "décimo",  "resuelve", "dispone", "decide", "ordena", "falla",
};

constexpr std::string_view ORDINAL_WORDS[] = {
    "primero", "segundo", "tercero", "cuarto", "quinto",
    "sexto",   "séptimo", "octavo",  "noveno", "décimo",
};

constexpr std::string_view DECISION_WORDS[] = {"resuelve", "dispone", "decide", "ordena", "falla"};

constexpr std::string_view INSTRUMENT_WORDS[] = {
    "ley", "decreto", "acuerdo", "circular", "sentencia", "resolución",
};

template <std::size_t N>
bool listed(std::string_view word, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

bool is_heading_punct(const Token& t) {
  return t.is_punct(",") || t.is_punct(".") || t.is_punct(":");
}

// Whether the numbered point at i follows a full stop ("... sin costas. SÉPTIMO:") or the
// decision word's colon ("DISPONE: PRIMERO:").
bool opens_numbered_point(const Tokens& tokens, std::size_t i) {
  // The first token has nothing before it; this guards the look back at i - 1.
  if (i == 0) return false;
  if (tokens[i - 1].is_punct(".")) return true;
  // The decision word may already be in capitals from this same pass, so it is lowered before the
  // look-up: in "dispone: primero:" the first word is "DISPONE" by the time "primero" is reached.
  return i >= 2 && tokens[i - 1].is_punct(":") && tokens[i - 2].is_word() &&
         listed(lower_word(tokens[i - 2].text), DECISION_WORDS);
}

}  // namespace

Tokens format_legal_headings(Tokens tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (!t.is_word()) continue;
    const Token* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
    const bool at_line_start = i == 0 || tokens[i - 1].is_break();
    std::string lower;
    if (next && next->is_word() && !next->text.empty() && next->text[0] >= '0' &&
        next->text[0] <= '9') {
      lower = lower_word(t.text);
      if (listed(lower, INSTRUMENT_WORDS)) {
        // "ley 100" becomes "Ley 100", and "LEY 100" does too, since the word is lowered first.
        t.text = capitalize_first(lower);
        continue;
      }
    }
    // At a line start, any listed heading counts before a comma, full stop or colon. Elsewhere
    // only an ordinal before a colon does, so "falla:" inside a line keeps its case.
    if (at_line_start && next && is_heading_punct(*next)) {
      if (lower.empty()) lower = lower_word(t.text);
      if (listed(lower, HEADING_WORDS)) t.text = upper_word(lower);
    } else if (next && next->is_punct(":") && opens_numbered_point(tokens, i)) {
      if (lower.empty()) lower = lower_word(t.text);
      if (listed(lower, ORDINAL_WORDS)) t.text = upper_word(lower);
    }
  }
  return tokens;
}

}  // namespace talmora::text
