#include "talmora/text/terms/substance_diseases.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "talmora/text/terms/whole_term.hpp"
#include "talmora/text/terms/word_set.hpp"

namespace talmora::text {

namespace {

// The heads of the diagnoses named by their cause (CIE-10 T36-T50 and Z88: envenenamiento
// por drogas, medicamentos y sustancias biológicas; historia personal de alergia a drogas;
// E73-E74 and R73.0: intolerancia a la lactosa, a la fructosa, a la glucosa).
constexpr auto kSubstanceDiseaseHeads = sorted_words(std::to_array<std::string_view>(
    {"intoxicacion", "intoxicaciones", "envenenamiento", "sobredosis", "alergia", "alergias",
     "hipersensibilidad", "intolerancia", "intolerancias"}));
static_assert(all_distinct(kSubstanceDiseaseHeads));
constexpr WordSet SUBSTANCE_DISEASE_HEADS{kSubstanceDiseaseHeads};

constexpr auto kSubstanceJoints =
    sorted_words(std::to_array<std::string_view>({"por", "de", "con", "a", "al", "del"}));
static_assert(all_distinct(kSubstanceJoints));
constexpr WordSet SUBSTANCE_JOINTS{kSubstanceJoints};

}  // namespace

void add_substance_diseases(const TermIndex& index, const ReviewText& text,
                            std::vector<TermCandidate>& candidates) {
  const std::size_t n = text.size();
  const auto covering = [&](std::size_t w) {
    return candidate_covering(std::as_const(candidates), w);
  };
  for (std::size_t p = 0; p + 2 < n; ++p) {
    // the shortest head is alergia: most words are turned away by their length alone
    const std::string& word = text.folded(p);
    if (word.size() < 7 || !SUBSTANCE_DISEASE_HEADS.contains(word)) continue;
    // the head alone or the listed disease it begins (intoxicación, alergia)
    std::size_t joint = p + 1;
    if (const auto head = covering(p); head != candidates.end()) {
      if (head->first_word != p || head->kind != TermKind::kEnfermedad) continue;
      joint = p + head->word_count;
    }
    if (joint + 1 >= n || !text.adjacent(joint) || !text.adjacent(joint + 1) ||
        !SUBSTANCE_JOINTS.contains(text.folded(joint))) {
      continue;
    }
    std::size_t named = joint + 1;
    if (named + 1 < n && text.adjacent(named + 1) &&
        (text.folded(named) == "la" || text.folded(named) == "el" || text.folded(named) == "los")) {
      ++named;
    }
    std::size_t end = named + listed_term_words(index, text, named, {TermKind::kMedicamento});
    if (end == named) continue;
    // the medicine's candidate may be longer than its listed name (penicilina benzatínica)
    if (const auto medicine = covering(named); medicine != candidates.end()) {
      if (medicine->first_word != named) continue;
      end = std::max(end, named + medicine->word_count);
    }
    if (!replace_by_span(text, p, end, TermKind::kEnfermedad, candidates)) continue;
    p = end - 1;
  }
}

}  // namespace talmora::text
