#include "talmora/text/terms/coordinated_symptoms.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "../pipeline/list_words.hpp"
#include "talmora/text/terms/word_set.hpp"

namespace talmora::embedded {
std::string_view list_sintomas_de_palabra_corriente();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

const ListWords& everyday_symptoms() {
  static const ListWords words(embedded::list_sintomas_de_palabra_corriente());
  return words;
}

// y, e, and the o and ni of a negated list (niega fiebre o escalofríos; sin astenia ni
// cansancio)
bool is_and(const std::string& folded) {
  return folded == "y" || folded == "e" || folded == "o" || folded == "u" || folded == "ni";
}

// The verbs with which a history reports what the patient tells or shows: "refiere cansancio",
// "niega debilidad".
constexpr auto kHistoryVerbs = sorted_words(std::to_array<std::string_view>(
    {"refiere", "refieren", "refirio", "presenta", "presento", "manifiesta", "manifesto", "aqueja",
     "niega", "reporta", "describe", "relata"}));
static_assert(all_distinct(kHistoryVerbs));
constexpr WordSet HISTORY_VERBS{kHistoryVerbs};

// The words before "por" that open the reason for a visit: "consulta por cansancio".
constexpr auto kVisitWords = sorted_words(std::to_array<std::string_view>(
    {"consulta", "consulto", "consultan", "ingresa", "ingreso", "acude", "asiste", "motivo"}));
static_assert(all_distinct(kVisitWords));
constexpr WordSet VISIT_WORDS{kVisitWords};

// The words before "por" that say what an illness consists of: "caracterizado por fatiga".
constexpr auto kIllnessContentWords = sorted_words(std::to_array<std::string_view>(
    {"caracterizado", "caracterizada", "dado", "dada", "manifestado", "manifestada"}));
static_assert(all_distinct(kIllnessContentWords));
constexpr WordSet ILLNESS_CONTENT_WORDS{kIllnessContentWords};

// The last words of the headings of a history under which its symptoms are listed: "Motivo de
// consulta:", "Enfermedad actual:", "Revisión por sistemas:".
constexpr auto kHeadingEnds = sorted_words(
    std::to_array<std::string_view>({"consulta", "actual", "sistemas", "sintomas", "subjetivo"}));
static_assert(all_distinct(kHeadingEnds));
constexpr WordSet HEADING_ENDS{kHeadingEnds};

// The units of an illness' length: "cuadro de tres días de decaimiento".
constexpr auto kLengthUnits = sorted_words(
    std::to_array<std::string_view>({"hora", "horas", "dia", "dias", "semana", "semanas", "mes",
                                     "meses", "año", "años", "ano", "anos"}));
static_assert(all_distinct(kLengthUnits));
constexpr WordSet LENGTH_UNITS{kLengthUnits};

// How a history opens the symptom at word p: 1 for a reason for visit or an illness
// ("consulta por", "cuadro de", "cuadro clínico de dos semanas de"), 2 for a verb, a heading,
// a patient or what an illness consists of, which only read so in a clinical text ("refiere",
// "niega", "Motivo de consulta:", "paciente con", "consistente en"), 0 for none. The words
// run without a stop.
int history_opening(const ReviewText& text, std::size_t p) {
  const auto word = [&](std::size_t back) -> const std::string& { return text.folded(p - back); };
  const auto joined = [&](std::size_t back) {
    for (std::size_t k = 0; k < back; ++k) {
      if (!text.adjacent(p - k)) return false;
    }
    return true;
  };
  if (p >= 1 && joined(1) && HISTORY_VERBS.contains(word(1))) return 2;
  // Motivo de consulta: cansancio. Revisión por sistemas: olvidos.
  if (p >= 1 && HEADING_ENDS.contains(word(1)) && !text.clause_stop_between(p) &&
      text.char_at(text.word(p - 1).end_char) == U':') {
    return 2;
  }
  if (p < 2 || !joined(2)) return 0;
  if (word(1) == "por" && VISIT_WORDS.contains(word(2))) return 1;
  // cuadro de dos días de evolución consistente en, caracterizado por o dado por
  if ((word(1) == "en" && word(2) == "consistente") ||
      (word(1) == "por" && ILLNESS_CONTENT_WORDS.contains(word(2)))) {
    return 2;
  }
  // paciente de 45 años con cansancio: the patient presented with it
  if (word(1) == "con" && (word(2) == "paciente" || word(2) == "años" || word(2) == "anos"))
    return 2;
  if (word(1) != "de") return 0;
  if (word(2) == "cuadro" || word(2) == "episodios") return 1;
  if (p >= 3 && joined(3) && word(2) == "clinico" && word(3) == "cuadro") return 1;
  // cuadro [clínico] de <number> <unit> de
  if (p < 5 || !joined(5) || !LENGTH_UNITS.contains(word(2)) || word(4) != "de") return 0;
  return word(5) == "cuadro" || (p >= 6 && joined(6) && word(5) == "clinico" && word(6) == "cuadro")
             ? 1
             : 0;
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
  const bool clinical = names_clinical_term(candidates);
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
    const int opening = after || before ? 0 : history_opening(text, p);
    if (!after && !before && (opening == 0 || (opening == 2 && !clinical))) continue;
    candidates.push_back(span_candidate(text, p, p + 1, TermKind::kEnfermedad));
    starts[p] = ends[p] = true;
    added = true;
  }
  if (!added) return;
  sort_by_word(candidates);
}

}  // namespace talmora::text
