#include "talmora/text/terms/symptom_names.hpp"

#include <algorithm>
#include <bitset>
#include <functional>
#include <map>
#include <string>

#include "talmora/base/unicode.hpp"
#include "talmora/text/terms/term_key.hpp"
#include "talmora/text/terms/term_lists.hpp"
#include "talmora/text/terms/term_vocabulary.hpp"
#include "talmora/text/terms/word_set.hpp"

namespace talmora::embedded {
std::string_view list_complementos_de_sintoma();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

// Symptoms and lesions felt or seen in a part of the body: "dolor facial", "edema de
// manos", "úlcera prepilórica".
constexpr auto kFeltSymptoms = sorted_words(std::to_array<std::string_view>(
    {"dolor",     "dolores",        "congestion",     "flujo",     "secrecion", "sangrado",
     "ardor",     "masa",           "inflamacion",    "edema",     "rigidez",   "prurito",
     "hormigueo", "adormecimiento", "debilidad",      "opresion",  "pesadez",   "tumefaccion",
     "hinchazon", "picazon",        "entumecimiento", "calambres", "ulcera",    "ulceras",
     "nodulo",    "nodulos",        "quiste",         "quistes",   "equimosis", "aneurisma",
     "aneurismas"}));
static_assert(all_distinct(kFeltSymptoms));
constexpr WordSet FELT_SYMPTOMS{kFeltSymptoms};

// Symptoms too common to flag alone (the disease lists leave them out) that a complement
// makes a finding: "tos seca", "fiebre nocturna".
constexpr auto kBareSymptoms = sorted_words(
    std::to_array<std::string_view>({"tos", "fiebre", "malestar", "molestia", "molestias"}));
static_assert(all_distinct(kBareSymptoms));
constexpr WordSet BARE_SYMPTOMS{kBareSymptoms};

std::size_t edge_index(std::string_view word) {
  return static_cast<unsigned char>(word.front()) * 256 + static_cast<unsigned char>(word.back());
}

// Whether the folded word may be a symptom noun, by its first and last bytes: turns away
// most words before a lookup.
bool may_be_symptom_noun(std::string_view folded) {
  static const std::bitset<65536> edges = [] {
    std::bitset<65536> out;
    for (const std::string_view w : kFeltSymptoms) out.set(edge_index(w));
    for (const std::string_view w : kBareSymptoms) out.set(edge_index(w));
    return out;
  }();
  return !folded.empty() && edges[edge_index(folded)];
}

// The complements by their first folded word, each as its folded words.
using Complements = std::map<std::string, std::vector<std::vector<std::string>>, std::less<>>;

const Complements& complements() {
  static const Complements phrases = [] {
    Complements out;
    for (const std::string_view line : list_lines(embedded::list_complementos_de_sintoma())) {
      std::vector<std::string> words;
      for (const std::string_view word : base::split_words(line)) words.push_back(fold_word(word));
      if (!words.empty()) out[words.front()].push_back(std::move(words));
    }
    return out;
  }();
  return phrases;
}

// The number of words of the longest complement at word i, or 0.
std::size_t complement_words(const ReviewText& text, std::size_t i) {
  if (i >= text.size() || !text.adjacent(i)) return 0;
  // estertores tipo velcro, dolor tipo cólico: the kind it is likened to (a type number is a
  // qualifier of its own)
  if (text.folded(i) == "tipo" && i + 1 < text.size() && text.adjacent(i + 1) &&
      std::all_of(text.folded(i + 1).begin(), text.folded(i + 1).end(),
                  [](char c) { return c >= 'a' && c <= 'z'; }) &&
      text.folded(i + 1).size() > 2) {
    return 2;
  }
  const auto found = complements().find(text.folded(i));
  if (found == complements().end()) return 0;
  std::size_t longest = 0;
  for (const auto& phrase : found->second) {
    if (phrase.size() <= longest || i + phrase.size() > text.size()) continue;
    bool same = true;
    for (std::size_t k = 1; k < phrase.size() && same; ++k) {
      same = text.adjacent(i + k) && text.folded(i + k) == phrase[k];
    }
    if (same) longest = phrase.size();
  }
  return longest;
}

// The end of the body part named after a felt symptom by "de" (edema de manos, dolor de
// la rodilla derecha), without its side, or `end` when none follows.
std::size_t felt_site_end(const ReviewText& text, const std::vector<TermCandidate>& candidates,
                          std::size_t end) {
  const std::size_t q = part_after_de(text, end);
  if (q == end) return end;
  const auto part = std::find_if(candidates.begin(), candidates.end(), [&](const TermCandidate& c) {
    return c.first_word == q && c.word_count > 0;
  });
  if (part == candidates.end() || part->kind != TermKind::kAnatomia) return end;
  return end_without_side(text, q, part->first_word + part->word_count);
}

// The end of the symptom whose last word so far is p, after its complements and, for a
// felt symptom, the part where it is felt;
// the terms inside them are dropped (their word count set to 0). p + 1
// when nothing follows or a term reaches past the complements.
std::size_t symptom_end(const ReviewText& text, std::vector<TermCandidate>& candidates,
                        std::size_t p) {
  const std::size_t end = p + 1;
  std::size_t q = end;
  while (true) {
    if (const std::size_t words = complement_words(text, q); words > 0) {
      q += words;
      continue;
    }
    if (q != end || !FELT_SYMPTOMS.contains(text.folded(p))) break;
    const std::size_t site_end = felt_site_end(text, candidates, q);
    if (site_end == q) break;
    q = site_end;
  }
  if (q == end) return end;
  for (const TermCandidate& c : candidates) {
    if (c.word_count > 0 && c.first_word >= end && c.first_word < q &&
        c.first_word + c.word_count > q) {
      // a body part's side stays outside; another term keeps its words
      if (c.kind != TermKind::kAnatomia) return end;
    }
  }
  for (TermCandidate& c : candidates) {
    if (c.first_word >= end && c.first_word < q) c.word_count = 0;
  }
  return q;
}

}  // namespace

std::size_t part_after_de(const ReviewText& text, std::size_t end) {
  std::size_t q = end;
  if (q + 1 >= text.size() || !text.adjacent(q) ||
      (text.folded(q) != "de" && text.folded(q) != "del")) {
    return end;
  }
  ++q;
  if (q + 1 < text.size() && text.adjacent(q) &&
      (text.folded(q) == "la" || text.folded(q) == "los" || text.folded(q) == "las")) {
    ++q;
  }
  return q;
}

std::size_t end_without_side(const ReviewText& text, std::size_t first, std::size_t end) {
  while (end > first + 1 && LATERALITY_WORDS.contains(text.folded(end - 1))) --end;
  return end;
}

bool is_felt_symptom(std::string_view folded) {
  return may_be_symptom_noun(folded) && FELT_SYMPTOMS.contains(folded);
}

void extend_symptom_names(const ReviewText& text, std::vector<TermCandidate>& candidates) {
  std::vector<bool> covered(text.size(), false);
  for (const TermCandidate& c : candidates) {
    std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(c.first_word), c.word_count, true);
  }
  const std::size_t listed = candidates.size();
  bool changed = false;
  for (std::size_t i = 0; i < listed; ++i) {
    TermCandidate& finding = candidates[i];
    // a finding named by its site already (edema palpebral) takes no more
    if (finding.kind != TermKind::kEnfermedad || finding.word_count != 1) continue;
    const std::size_t end = finding.first_word + finding.word_count;
    const std::size_t q = symptom_end(text, candidates, end - 1);
    if (q == end) continue;
    finding = span_candidate(text, finding.first_word, q, finding.kind);
    changed = true;
    std::fill(covered.begin() + static_cast<std::ptrdiff_t>(end),
              covered.begin() + static_cast<std::ptrdiff_t>(q), true);
  }
  for (std::size_t p = 0; p < text.size(); ++p) {
    const std::string& word = text.folded(p);
    if (covered[p] || !may_be_symptom_noun(word) ||
        (!FELT_SYMPTOMS.contains(word) && !BARE_SYMPTOMS.contains(word))) {
      continue;
    }
    const std::size_t q = symptom_end(text, candidates, p);
    if (q == p + 1) continue;
    candidates.push_back(span_candidate(text, p, q, TermKind::kEnfermedad));
    changed = true;
    p = q - 1;
  }
  if (!changed) return;
  std::erase_if(candidates, [](const TermCandidate& c) { return c.word_count == 0; });
  sort_by_word(candidates);
}

}  // namespace talmora::text
