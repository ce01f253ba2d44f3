#include "talmora/text/terms/coordinated_symptoms.hpp"

#include <algorithm>

#include "../pipeline/list_words.hpp"

namespace talmora::embedded {
std::string_view list_sintomas_de_palabra_corriente();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

const ListWords& everyday_symptoms() {
  static const ListWords words(embedded::list_sintomas_de_palabra_corriente());
  return words;
}

bool is_and(const std::string& folded) {
  return folded == "y" || folded == "e";
}

}  // namespace

void add_coordinated_symptoms(const ReviewText& text, std::vector<TermCandidate>& candidates) {
  const ListWords& symptoms = everyday_symptoms();
  const std::size_t n = text.size();
  std::vector<bool> starts(n, false);
  std::vector<bool> ends(n, false);
  std::vector<bool> covered(n, false);
  for (const TermCandidate& c : candidates) {
    if (c.word_count == 0) continue;
    std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(c.first_word), c.word_count, true);
    if (c.kind != TermKind::kEnfermedad) continue;
    starts[c.first_word] = true;
    ends[c.first_word + c.word_count - 1] = true;
  }
  // a comma between words i - 1 and i, in one sentence
  const auto comma = [&](std::size_t i) {
    return text.clause_stop_between(i) && !text.sentence_stop_between(i);
  };
  bool added = false;
  for (std::size_t p = 0; p < n; ++p) {
    if (covered[p] || !symptoms.may_hold(text.folded(p)) || !symptoms.contains(text.folded(p))) {
      continue;
    }
    const bool after = (p >= 1 && comma(p) && ends[p - 1]) ||
                       (p >= 2 && is_and(text.folded(p - 1)) && text.adjacent(p) &&
                        text.adjacent(p - 1) && ends[p - 2]);
    const bool before = (p + 1 < n && comma(p + 1) && starts[p + 1]) ||
                        (p + 2 < n && is_and(text.folded(p + 1)) && text.adjacent(p + 1) &&
                         text.adjacent(p + 2) && starts[p + 2]);
    if (!after && !before) continue;
    candidates.push_back(span_candidate(text, p, p + 1, TermKind::kEnfermedad));
    starts[p] = ends[p] = true;
    added = true;
  }
  if (!added) return;
  sort_by_word(candidates);
}

}  // namespace talmora::text
