#include "talmora/text/terms/exam_heads.hpp"

#include <algorithm>

#include "../pipeline/list_words.hpp"
#include "talmora/text/terms/everyday_words.hpp"
#include "talmora/text/terms/exam_usage.hpp"
#include "talmora/text/terms/upper_initial.hpp"
#include "talmora/text/terms/whole_term.hpp"

namespace talmora::embedded {
std::string_view list_cabezas_de_examen();
std::string_view list_muestras();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

const ListWords& test_head_words() {
  static const ListWords words(embedded::list_cabezas_de_examen());
  return words;
}

const ListWords& test_head_samples() {
  static const ListWords words(embedded::list_muestras());
  return words;
}

// What a test measures: an exam, a medicine's level, or a disease the exam lists name too (VIH).
bool is_measured_term(const TermIndex& index, const ReviewText& text, const TermCandidate& c) {
  if (c.kind == TermKind::kExamen || c.kind == TermKind::kMedicamento) return true;
  if (c.kind != TermKind::kEnfermedad) return false;
  TermKey key;
  for (std::size_t w = c.first_word; w < c.first_word + c.word_count; ++w) {
    key.push_word(text.folded(w));
  }
  return index.tested_diseases.find(key) != nullptr;
}

// drogas, hongos, parásitos: a word long enough and of letters only to name what a test seeks
bool is_sought_noun(std::string_view folded) {
  return folded.size() >= 4 &&
         std::all_of(folded.begin(), folded.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The end of what a test head measures or takes when it begins at word `object`, or
// `object` for none; a disease is what the test looks for (prueba rápida de embarazo).
std::size_t tested_object_end(const TermIndex& index, const ReviewText& text,
                              std::vector<TermCandidate>& candidates, std::size_t object) {
  // frotis de sangre periférica: a sample, though the anatomy names it too
  if (test_head_samples().contains(text.folded(object))) return object + 1;
  if (const auto inner = candidate_covering(candidates, object); inner != candidates.end()) {
    const bool tested =
        inner->kind == TermKind::kEnfermedad || is_measured_term(index, text, *inner);
    return inner->first_word == object && tested ? object + inner->word_count : object;
  }
  // perfil de hierro: a substance the review left as an everyday word is what the test measures
  if (const std::size_t substance =
          listed_term_words(index, text, object, {TermKind::kMedicamento, TermKind::kExamen});
      substance > 0) {
    return object + substance;
  }
  // tinción de Gram, prueba de Ziehl-Neelsen: a name
  std::size_t end = object;
  while (end < text.size() && (end == object || text.adjacent(end)) &&
         starts_with_upper_case(text.word(end).written) &&
         candidate_covering(candidates, end) == candidates.end()) {
    ++end;
  }
  return end;
}

// depuración de creatinina, prueba rápida de VIH, cultivo de orina
void add_headed_exams(const TermIndex& index, const ReviewText& text,
                      std::vector<TermCandidate>& candidates) {
  const ListWords& heads = test_head_words();
  for (std::size_t p = 0; p + 1 < text.size(); ++p) {
    const std::string& head = text.folded(p);
    if (!heads.may_hold(head) || !heads.contains(head)) continue;
    const std::string_view mark = heads.mark(head);
    // prueba rápida, a listed exam that begins with the head: what it looks for may follow
    std::size_t named_end = p + 1;
    if (const auto listed = candidate_covering(candidates, p); listed != candidates.end()) {
      if (listed->first_word != p || listed->kind != TermKind::kExamen || !mark.empty()) continue;
      named_end = p + listed->word_count;
    }
    // anticuerpos anti-transglutaminasa, anticuerpos antiendomisio: what the antibody is against
    if (mark == "anticuerpo") {
      const std::string& against = text.folded(p + 1);
      if (text.adjacent(p + 1) && against.size() > 6 && against.starts_with("anti") &&
          join_as_term(index, text, candidates, p, p + 2, TermKind::kExamen)) {
        p += 1;
      }
      continue;
    }
    // resonancia de rodilla, resonancia multiparamétrica de próstata, placa de tórax: an image
    // of the body part after "de", with the adjective of its technique before it
    if (mark == "imagen") {
      std::size_t de = p + 1;
      if (text.folded(de) != "de" && text.folded(de) != "del") ++de;
      const bool part = de + 1 < text.size() && text.adjacent(de) && text.adjacent(de + 1) &&
                        (text.folded(de) == "de" || text.folded(de) == "del") &&
                        listed_term_words(index, text, de + 1, {TermKind::kAnatomia}) > 0;
      if (part && qualifier_words(index, text, p, p + 1, TermKind::kExamen) > de - p &&
          join_as_term(index, text, candidates, p, p + 1, TermKind::kExamen)) {
        p = de;
      }
      continue;
    }
    if (!mark.empty()) continue;
    // carga viral de: the head's own adjective
    std::size_t de = named_end;
    if (de == p + 1 && text.folded(de) != "de" && text.folded(de) != "del" &&
        qualifier_words(index, text, p, p + 1, TermKind::kExamen) == 1) {
      ++de;
    }
    if (de + 1 >= text.size() || !text.adjacent(de) || !text.adjacent(de + 1) ||
        (text.folded(de) != "de" && text.folded(de) != "del")) {
      continue;
    }
    std::size_t end = tested_object_end(index, text, candidates, de + 1);
    // prueba de drogas en orina, cultivo de hongos en esputo: what the test seeks, whatever it
    // is, named with the sample it is sought in
    if (end == de + 1 && de + 2 < text.size() && is_sought_noun(text.folded(de + 1)) &&
        measured_in_sample_after(text, de + 2)) {
      end = de + 2;
    }
    if (end > de + 1 && measured_in_sample_after(text, end)) end += 2;
    if (end > de + 1 && join_as_term(index, text, candidates, p, end, TermKind::kExamen)) {
      p = end - 1;
    }
  }
}

// The first word of the analyte that ends at word `end` (exclusive), or `end` for none.
std::size_t analyte_before(const TermIndex& index, const ReviewText& text,
                           std::vector<TermCandidate>& candidates, std::size_t end) {
  const auto inner = candidate_covering(candidates, end - 1);
  if (inner != candidates.end()) {
    return inner->first_word + inner->word_count == end && is_measured_term(index, text, *inner)
               ? inner->first_word
               : end;
  }
  return is_capital_abbreviation(text.word(end - 1).written) ? end - 1 : end;
}

// The end of the analyte that begins at word `first`, or `first` for none.
std::size_t analyte_after(const TermIndex& index, const ReviewText& text,
                          std::vector<TermCandidate>& candidates, std::size_t first) {
  const auto inner = candidate_covering(candidates, first);
  if (inner != candidates.end()) {
    return inner->first_word == first && is_measured_term(index, text, *inner)
               ? first + inner->word_count
               : first;
  }
  return is_capital_abbreviation(text.word(first).written) ? first + 1 : first;
}

bool is_exam_at(const std::vector<TermCandidate>& candidates, std::size_t first) {
  return std::any_of(candidates.begin(), candidates.end(), [first](const TermCandidate& c) {
    return c.first_word == first && c.kind == TermKind::kExamen;
  });
}

// relación albúmina/creatinina, BUN/creatinina: the quotient of two analytes; two medicines so
// written are a combination (amoxicilina/ácido clavulánico)
void add_quotients(const TermIndex& index, const ReviewText& text,
                   std::vector<TermCandidate>& candidates) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!joined_by_slash(text, i)) continue;
    std::size_t first = analyte_before(index, text, candidates, i);
    const std::size_t end = analyte_after(index, text, candidates, i);
    if (first == i || end == i) continue;
    const bool headed = first > 0 && text.adjacent(first) &&
                        test_head_words().mark(text.folded(first - 1)) == "cociente" &&
                        candidate_covering(candidates, first - 1) == candidates.end();
    if (!headed && !is_exam_at(candidates, first) && !is_exam_at(candidates, i)) continue;
    if (headed) --first;
    if (join_as_term(index, text, candidates, first, end, TermKind::kExamen)) i = end;
  }
  // relación BUN creatinina: after a quotient head, two analytes side by side
  for (std::size_t p = 0; p + 2 < text.size(); ++p) {
    if (!test_head_words().may_hold(text.folded(p)) ||
        test_head_words().mark(text.folded(p)) != "cociente" || !text.adjacent(p + 1) ||
        !text.adjacent(p + 2) || candidate_covering(candidates, p) != candidates.end()) {
      continue;
    }
    const std::size_t second = analyte_after(index, text, candidates, p + 1);
    if (second == p + 1 || second >= text.size() || !text.adjacent(second)) continue;
    const std::size_t end = analyte_after(index, text, candidates, second);
    if (end > second && join_as_term(index, text, candidates, p, end, TermKind::kExamen)) {
      p = end - 1;
    }
  }
}

}  // namespace

void add_test_head_exams(const TermIndex& index, const ReviewText& text,
                         std::vector<TermCandidate>& candidates) {
  add_quotients(index, text, candidates);
  add_headed_exams(index, text, candidates);
}

}  // namespace talmora::text
