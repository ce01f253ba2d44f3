#include "talmora/text/terms/described_lesions.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "../pipeline/list_words.hpp"

namespace talmora::embedded {
std::string_view list_lesiones_elementales();
std::string_view list_descriptores_de_lesion();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

const ListWords& lesion_heads() {
  static const ListWords words(embedded::list_lesiones_elementales());
  return words;
}

const ListWords& lesion_descriptors() {
  static const ListWords words(embedded::list_descriptores_de_lesion());
  return words;
}

bool is_lesion_head(const std::string& folded) {
  return lesion_heads().may_hold(folded) && lesion_heads().contains(folded);
}

// The mark of an adjective of the list in any gender and number (eritematosas, anulares,
// dura), which the list names by its masculine singular form, or none for another word.
std::optional<std::string_view> lesion_descriptor(std::string_view folded) {
  const ListWords& words = lesion_descriptors();
  std::string form;
  const auto listed = [&](std::string_view w) {
    form = w;
    if (words.contains(form)) return true;
    if (!form.ends_with('a')) return false;
    form.back() = 'o';
    return words.contains(form);
  };
  if (listed(folded) || (folded.ends_with('s') && listed(folded.substr(0, folded.size() - 1))) ||
      (folded.ends_with("es") && listed(folded.substr(0, folded.size() - 2)))) {
    return words.mark(form);
  }
  return std::nullopt;
}

}  // namespace

void add_described_lesions(const ReviewText& text, std::vector<TermCandidate>& candidates) {
  // another clinical term than an everyday lesion word (masa is listed alone too)
  const bool clinical =
      std::any_of(candidates.begin(), candidates.end(), [&](const TermCandidate& c) {
        return c.kind != TermKind::kAnatomia &&
               (c.word_count != 1 || lesion_heads().mark(text.folded(c.first_word)) != "corriente");
      });
  bool changed = false;
  for (std::size_t p = 0; p + 1 < text.size(); ++p) {
    if (!text.adjacent(p + 1) || !is_lesion_head(text.folded(p))) continue;
    // the term at the lesion word: a finding that starts there, or the body part a lesion
    // word also names (mácula, vesícula)
    const auto at = std::find_if(candidates.begin(), candidates.end(), [&](const TermCandidate& c) {
      return c.word_count > 0 && c.first_word <= p && p < c.first_word + c.word_count;
    });
    std::size_t end = p + 1;
    if (at != candidates.end()) {
      if (at->first_word != p || (at->kind != TermKind::kEnfermedad &&
                                  (at->kind != TermKind::kAnatomia || at->word_count != 1))) {
        continue;
      }
      end = p + at->word_count;
    }
    const std::size_t named = end;
    bool clinical_descriptor = false;
    while (end < text.size() && text.adjacent(end)) {
      // placa eritematosa y descamativa: the last one joined by "y"
      const bool joined = (text.folded(end) == "y" || text.folded(end) == "e") && end > named &&
                          end + 1 < text.size() && text.adjacent(end + 1);
      const auto mark = lesion_descriptor(text.folded(joined ? end + 1 : end));
      if (!mark) break;
      clinical_descriptor = clinical_descriptor || mark->empty();
      end += joined ? 2 : 1;
    }
    if (end == named ||
        (!clinical && !clinical_descriptor && lesion_heads().mark(text.folded(p)) == "corriente")) {
      continue;
    }
    // a term that reaches past the description keeps its words
    if (std::any_of(candidates.begin(), candidates.end(), [&](const TermCandidate& c) {
          return c.word_count > 0 && c.first_word > p && c.first_word < end &&
                 c.first_word + c.word_count > end;
        })) {
      continue;
    }
    for (TermCandidate& c : candidates) {
      if (c.first_word >= p && c.first_word < end) c.word_count = 0;
    }
    candidates.push_back(span_candidate(text, p, end, TermKind::kEnfermedad));
    changed = true;
    p = end - 1;
  }
  if (!changed) return;
  std::erase_if(candidates, [](const TermCandidate& c) { return c.word_count == 0; });
  sort_by_word(candidates);
}

}  // namespace talmora::text
