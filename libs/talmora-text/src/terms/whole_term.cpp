#include "talmora/text/terms/whole_term.hpp"

#include <algorithm>
#include <initializer_list>

#include "../pipeline/list_words.hpp"
#include "talmora/text/terms/anatomy_modifier.hpp"
#include "talmora/text/terms/term_vocabulary.hpp"

namespace talmora::embedded {
std::string_view list_calificativos_clinicos();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

const ListWords& qualifiers() {
  static const ListWords words(embedded::list_calificativos_clinicos());
  return words;
}

// The number of words of the term of one of `kinds` that starts at word i (up to three
// words), or 0.
std::size_t term_words(const TermIndex& index, const ReviewText& text, std::size_t i,
                       std::initializer_list<TermKind> kinds) {
  TermKey key;
  std::size_t found = 0;
  for (std::size_t n = 1; n <= 3 && i + n <= text.size(); ++n) {
    if (n > 1 && !text.adjacent(i + n - 1)) break;
    key.push_word(text.folded(i + n - 1));
    const TermKind* kind = index.terms.find(key);
    if (kind != nullptr && std::find(kinds.begin(), kinds.end(), *kind) != kinds.end()) {
      found = n;
    }
  }
  return found;
}

}  // namespace

std::size_t qualifier_words(const TermIndex& index, const ReviewText& text, std::size_t end,
                            TermKind kind) {
  if (kind != TermKind::kEnfermedad && kind != TermKind::kExamen &&
      kind != TermKind::kProcedimiento) {
    return 0;
  }
  const bool exam = kind != TermKind::kEnfermedad;
  std::size_t i = end;
  while (i < text.size() && text.adjacent(i)) {
    const std::string& word = text.folded(i);
    // a side belongs to an exam's name (ecografía de rodilla derecha), not to a finding's
    if (qualifiers().contains(word) ||
        ((exam || !LATERALITY_WORDS.contains(word)) && is_anatomy_modifier(index, word, false))) {
      ++i;
      continue;
    }
    // radiografía de muñeca, tomografía del abdomen: the exam of a body part
    if (exam && (word == "de" || word == "del") && i + 1 < text.size() && text.adjacent(i + 1)) {
      if (const std::size_t part = term_words(index, text, i + 1, {TermKind::kAnatomia});
          part > 0) {
        i += 1 + part;
        continue;
      }
    }
    // serología para hepatitis B, PCR para dengue: the test of an infection or a substance
    if (exam && word == "para" && i + 1 < text.size() && text.adjacent(i + 1)) {
      if (const std::size_t sought =
              term_words(index, text, i + 1,
                         {TermKind::kEnfermedad, TermKind::kMedicamento, TermKind::kExamen});
          sought > 0) {
        i += 1 + sought;
        continue;
      }
    }
    break;
  }
  return i - end;
}

}  // namespace talmora::text
