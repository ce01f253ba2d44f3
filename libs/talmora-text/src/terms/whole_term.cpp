#include "talmora/text/terms/whole_term.hpp"

#include "../pipeline/list_words.hpp"
#include "talmora/text/terms/anatomy_modifier.hpp"

namespace talmora::embedded {
std::string_view list_calificativos_clinicos();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

const ListWords& qualifiers() {
  static const ListWords words(embedded::list_calificativos_clinicos());
  return words;
}

bool is_body_part(const TermIndex& index, const std::string& folded) {
  TermKey key;
  key.push_word(folded);
  const TermKind* kind = index.terms.find(key);
  return kind != nullptr && *kind == TermKind::kAnatomia;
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
    if (qualifiers().contains(word) || (exam && is_anatomy_modifier(index, word, false))) {
      ++i;
      continue;
    }
    if (exam && word == "de" && i + 2 < text.size() && text.adjacent(i + 1) &&
        text.adjacent(i + 2) && is_body_part(index, text.folded(i + 1)) &&
        qualifiers().contains(text.folded(i + 2))) {
      i += 3;
      continue;
    }
    break;
  }
  return i - end;
}

}  // namespace talmora::text
