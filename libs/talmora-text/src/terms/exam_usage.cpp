#include "talmora/text/terms/exam_usage.hpp"

#include <algorithm>
#include <cstddef>

#include "../pipeline/list_words.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/eponyms.hpp"
#include "talmora/text/terms/everyday_words.hpp"
#include "talmora/text/terms/symptom_names.hpp"
#include "talmora/text/terms/upper_initial.hpp"
#include "talmora/text/terms/word_set.hpp"

namespace talmora::embedded {
std::string_view list_signos_vitales();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

// IMC de 31, PEEP de 14: taken at the bedside or set on the ventilator, not an exam
const ListWords& bedside_measures() {
  static const ListWords words(embedded::list_signos_vitales());
  return words;
}

// What an examination reports of a manoeuvre: Lasègue positivo, Tinel y Phalen positivos.
constexpr auto kManoeuvreResults = sorted_words(
    std::to_array<std::string_view>({"positivo", "positiva", "positivos", "positivas", "negativo",
                                     "negativa", "negativos", "negativas"}));
static_assert(all_distinct(kManoeuvreResults));
constexpr WordSet MANOEUVRE_RESULTS{kManoeuvreResults};

// What a report says of a measured value without its number: DLCO disminuida.
constexpr auto kValueResults = sorted_words(std::to_array<std::string_view>(
    {"positivo",   "positiva",   "positivos",  "positivas",  "negativo",    "negativa",
     "negativos",  "negativas",  "disminuido", "disminuida", "disminuidos", "disminuidas",
     "elevado",    "elevada",    "elevados",   "elevadas",   "aumentado",   "aumentada",
     "aumentados", "aumentadas", "reactivo",   "reactiva",   "normal",      "normales"}));
static_assert(all_distinct(kValueResults));
constexpr WordSet VALUE_RESULTS{kValueResults};

// Lengths of time, also written with an accent (días, años), which the plural shape misses.
constexpr auto kTimeWords = sorted_words(std::to_array<std::string_view>(
    {"dia", "dias", "hora", "horas", "semana", "semanas", "mes", "meses", "año", "años", "ano",
     "anos", "minuto", "minutos", "vez", "veces"}));
static_assert(all_distinct(kTimeWords));
constexpr WordSet TIME_WORDS{kTimeWords};

bool result_after(const ReviewText& text, std::size_t i, const WordSet& results) {
  return i < text.size() && text.adjacent(i) && results.contains(text.folded(i));
}

// días, sedes, pacientes: the number before such a word counts things or time
bool is_count_word(const ReviewText& text, std::size_t i) {
  const std::string& written = text.word(i).written;
  const bool plural_noun =
      written.size() >= 4 && written.back() == 's' &&
      std::all_of(written.begin(), written.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  return plural_noun || TIME_WORDS.contains(text.folded(i));
}

// el CGP de 2012, la DIAN de 2019: a year names a date, not a value
bool is_year(std::string_view number) {
  return number.size() == 4 && (number.starts_with("19") || number.starts_with("20")) &&
         std::all_of(number.begin(), number.end(), base::is_ascii_digit);
}

// PaCO2 de 68, PSAP 60 mmHg: a value after "de" or with its unit; a bare number is a
// category (BI-RADS 5), and a number of things or days no value (la EPS de 5 sedes)
bool measured_after(const ReviewText& text, std::size_t end) {
  const auto value = value_after(text, end);
  if (!value || is_dose_value(text, *value)) return false;
  const std::size_t unit = number_end(text, *value);
  if (unit == *value + 1 && is_year(text.folded(*value))) return false;
  const bool unit_follows = unit < text.size() && !text.clause_stop_between(unit);
  if (unit_follows && is_count_word(text, unit)) return false;
  return *value > end || unit_follows;
}

// CURB-65, PHQ-9: a score named by its number of items or points, not a measured value;
// PI-RADS 5, LI-RADS 4: a reporting system's number is a category
bool is_score_name(std::string_view written) {
  if (written.size() > 5 && written.ends_with("-RADS")) return true;
  const std::size_t hyphen = written.rfind('-');
  if (hyphen == std::string_view::npos || hyphen + 1 == written.size()) return false;
  return std::all_of(written.begin() + static_cast<std::ptrdiff_t>(hyphen) + 1, written.end(),
                     base::is_ascii_digit);
}

// The end of the capitalised names listed from word p on (Tinel y Phalen) when a result
// closes them and each is a name of the eponym list, or p.
std::size_t manoeuvres_with_result(const ReviewText& text, std::size_t p) {
  if (!starts_with_upper_case(text.word(p).written)) return p;
  std::size_t end = p + 1;
  while (end + 1 < text.size() && text.adjacent(end) && text.adjacent(end + 1) &&
         (text.folded(end) == "y" || text.folded(end) == "e") &&
         starts_with_upper_case(text.word(end + 1).written)) {
    end += 2;
  }
  if (!result_after(text, end, MANOEUVRE_RESULTS)) return p;
  for (std::size_t name = p; name < end; name += 2) {
    if (!is_eponym(text.word(name).written)) return p;
  }
  return end;
}

// signo del pliegue positivo, signo de la tecla negativo: a sign named by a common noun after
// "de" is looked for in the examination where its result follows; adds each as an exam,
// taking in the body part the noun names (signo del psoas).
void add_common_noun_signs(const ReviewText& text, std::vector<TermCandidate>& candidates) {
  bool added = false;
  for (std::size_t p = 0; p + 3 < text.size(); ++p) {
    if (text.folded(p) != "signo") continue;
    const std::size_t noun = part_after_de(text, p + 1);
    if (noun == p + 1 || noun + 1 >= text.size() ||
        !result_after(text, noun + 1, MANOEUVRE_RESULTS)) {
      continue;
    }
    const std::string& written = text.word(noun).written;
    if (written.size() < 3 ||
        !std::all_of(written.begin(), written.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      continue;
    }
    const auto inside = [&](const TermCandidate& c) {
      return c.first_word <= noun && c.first_word + c.word_count > p;
    };
    if (std::any_of(candidates.begin(), candidates.end(), [&](const TermCandidate& c) {
          return inside(c) && c.kind != TermKind::kAnatomia;
        })) {
      continue;
    }
    std::erase_if(candidates, inside);
    candidates.push_back(span_candidate(text, p, noun + 1, TermKind::kExamen));
    added = true;
    p = noun;
  }
  if (added) sort_by_word(candidates);
}

}  // namespace

bool joined_by_slash(const ReviewText& text, std::size_t i) {
  const std::size_t at = text.word(i - 1).end_char;
  return text.char_at(at) == U'/' && text.word(i).start_char == at + 1;
}

bool is_capital_abbreviation(std::string_view written) {
  // anti-HCV, anti-HBs: the antibody against what the abbreviation names
  if (written.starts_with("anti-")) written.remove_prefix(5);
  // pCO2, eGFR: a small letter may lead the capitals
  const std::size_t lead = written.size() > 1 && written[0] >= 'a' && written[0] <= 'z' &&
                                   written[1] >= 'A' && written[1] <= 'Z'
                               ? 1
                               : 0;
  if (written.size() <= lead || written[lead] < 'A' || written[lead] > 'Z') return false;
  int letters = 0;
  int capitals = 0;
  bool roman = true;
  for (const char c : written) {
    const bool capital = c >= 'A' && c <= 'Z';
    const bool small = c >= 'a' && c <= 'z';
    if (!capital && !small && !base::is_ascii_digit(c) && c != '-') return false;
    letters += capital || small;
    capitals += capital;
    if (capital || small)
      roman = roman && std::string_view("IVX").find(c) != std::string_view::npos;
  }
  return letters >= 3 && capitals >= 2 && !roman;
}

void add_exams_by_usage(const ReviewText& text, std::vector<TermCandidate>& candidates) {
  add_common_noun_signs(text, candidates);
  std::vector<bool> covered(text.size(), false);
  for (TermCandidate& candidate : candidates) {
    const std::size_t end = candidate.first_word + candidate.word_count;
    std::fill(covered.begin() + static_cast<std::ptrdiff_t>(candidate.first_word),
              covered.begin() + static_cast<std::ptrdiff_t>(end), true);
    // signo de Murphy positivo: the sign is looked for in the examination
    const std::string& head = text.folded(candidate.first_word);
    if (candidate.kind == TermKind::kEnfermedad && (head == "signo" || head == "signos") &&
        candidate.word_count > 2 && result_after(text, end, MANOEUVRE_RESULTS)) {
      candidate.kind = TermKind::kExamen;
    }
  }
  // signo de Chvostek y signo de Trousseau positivos: a sign joined by "y" to one whose result
  // in the plural closes them both
  for (std::size_t i = candidates.size(); i-- > 1;) {
    TermCandidate& sign = candidates[i - 1];
    const TermCandidate& next = candidates[i];
    const std::size_t joint = sign.first_word + sign.word_count;
    const std::size_t next_end = next.first_word + next.word_count;
    if (sign.kind == TermKind::kEnfermedad && next.kind == TermKind::kExamen &&
        text.folded(sign.first_word) == "signo" && text.folded(next.first_word) == "signo" &&
        next.first_word == joint + 1 && text.adjacent(joint) &&
        (text.folded(joint) == "y" || text.folded(joint) == "e") && next_end < text.size() &&
        text.folded(next_end).ends_with('s') && result_after(text, next_end, MANOEUVRE_RESULTS)) {
      sign.kind = TermKind::kExamen;
    }
  }
  // the IVA de 19 % of a contract: only a text that names a listed clinical term is read so
  const bool clinical = names_clinical_term(candidates);
  const auto found = static_cast<std::ptrdiff_t>(candidates.size());
  for (std::size_t p = 0; clinical && p < text.size(); ++p) {
    if (covered[p]) continue;
    if (const std::size_t end = manoeuvres_with_result(text, p); end > p) {
      for (std::size_t name = p; name < end; name += 2) {
        if (covered[name]) continue;
        candidates.push_back(span_candidate(text, name, name + 1, TermKind::kExamen));
      }
      p = end - 1;
      continue;
    }
    if (is_capital_abbreviation(text.word(p).written) && !is_score_name(text.word(p).written) &&
        (!bedside_measures().find(text.word(p).written) || (p > 0 && joined_by_slash(text, p))) &&
        (measured_after(text, p + 1) || result_after(text, p + 1, VALUE_RESULTS))) {
      candidates.push_back(span_candidate(text, p, p + 1, TermKind::kExamen));
    }
  }
  // the exams were added in word order after the candidates, which are in word order too
  std::inplace_merge(
      candidates.begin(), candidates.begin() + found, candidates.end(),
      [](const TermCandidate& a, const TermCandidate& b) { return a.first_word < b.first_word; });
}

}  // namespace talmora::text
