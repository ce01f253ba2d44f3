#include "talmora/text/terms/vaccine_names.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "talmora/text/terms/exam_usage.hpp"
#include "talmora/text/terms/word_set.hpp"

namespace talmora::text {

namespace {

// The kinds a vaccine is named by, besides anti- words (antiinfluenza, antitetánica), the
// valences (pentavalente, 13-valente) and the germs in -cócica (neumocócica).
constexpr auto kVaccineKindWords = sorted_words(std::to_array<std::string_view>(
    {"triple", "doble", "viral", "bacteriana", "conjugada", "conjugado", "inactivada", "atenuada",
     "acelular", "adsorbida", "recombinante", "polisacarida", "oral", "inyectable", "tetanica",
     "difterica", "amarilica", "estacional"}));
static_assert(all_distinct(kVaccineKindWords));
constexpr WordSet VACCINE_KIND_WORDS{kVaccineKindWords};

// What the national drug code list (ATC group J07) names its vaccines against where the
// disease lists have no term of that name: the germ or the disease's everyday name.
constexpr auto kVaccineGermWords = sorted_words(std::to_array<std::string_view>(
    {"neumococo", "meningococo", "rotavirus", "tetanos", "tosferina", "polio", "poliomielitis",
     "pertussis", "haemophilus", "hemofilus", "virus", "papiloma", "covid", "difteria",
     "paperas"}));
static_assert(all_distinct(kVaccineGermWords));
constexpr WordSet VACCINE_GERM_WORDS{kVaccineGermWords};

constexpr auto kVaccineArticles =
    sorted_words(std::to_array<std::string_view>({"el", "la", "los", "las"}));
static_assert(all_distinct(kVaccineArticles));
constexpr WordSet VACCINE_ARTICLES{kVaccineArticles};

bool is_vaccine_kind(std::string_view folded) {
  return VACCINE_KIND_WORDS.contains(folded) || (folded.size() > 6 && folded.starts_with("anti")) ||
         folded.ends_with("valente") || folded.ends_with("cocica") || folded.ends_with("cocico");
}

// B, ACWY: the serogroups a vaccine covers, in capitals
bool is_serogroup(std::string_view written) {
  return !written.empty() && written.size() <= 4 &&
         std::all_of(written.begin(), written.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The end of the germ named at word q (neumococo, virus del papiloma humano, Haemophilus
// influenzae tipo b, meningococo B), or q.
std::size_t vaccine_germ_end(const ReviewText& text, std::size_t q) {
  if (q >= text.size() || !VACCINE_GERM_WORDS.contains(text.folded(q))) return q;
  std::size_t end = q + 1;
  const auto next_is = [&](std::string_view word) {
    return end < text.size() && text.adjacent(end) && text.folded(end) == word;
  };
  if (text.folded(q) == "virus") {
    // virus del papiloma humano, virus sincitial respiratorio
    if (next_is("del") || next_is("de")) ++end;
    if (end >= text.size() || !text.adjacent(end)) return q;
    ++end;
    if (end < text.size() && text.adjacent(end) &&
        (text.folded(end).ends_with("ano") || text.folded(end).ends_with("io"))) {
      ++end;
    }
    return end;
  }
  if (next_is("influenzae")) ++end;
  if (next_is("tipo") && end + 1 < text.size() && text.adjacent(end + 1)) {
    end += 2;
  } else if (end < text.size() && text.adjacent(end) && is_serogroup(text.word(end).written)) {
    ++end;  // meningococo B, meningococo ACWY
  }
  return end;
}

// The end of what a vaccine protects against, named at word q after "contra", "de" or "para"
// and an article: a germ, a disease among `candidates` or an abbreviation (el VPH,
// COVID-19); q when none is.
std::size_t vaccine_target_end(const ReviewText& text, const std::vector<TermCandidate>& candidates,
                               std::size_t q) {
  if (q + 1 < text.size() && text.adjacent(q + 1) && VACCINE_ARTICLES.contains(text.folded(q))) {
    ++q;
  }
  if (const std::size_t germ = vaccine_germ_end(text, q); germ > q) return germ;
  const auto inner = std::find_if(
      candidates.begin(), candidates.end(),
      [&](const TermCandidate& c) { return c.first_word == q && c.kind == TermKind::kEnfermedad; });
  if (inner != candidates.end()) return q + inner->word_count;
  // an abbreviation the lists name as a medicine is the next vaccine given (y DPT, y BCG)
  if (!is_capital_abbreviation(text.word(q).written)) return q;
  const auto covering = candidate_covering(candidates, q);
  const bool medicine = covering != candidates.end() && covering->kind == TermKind::kMedicamento;
  return medicine ? q : q + 1;
}

}  // namespace

void add_vaccine_names(const ReviewText& text, std::vector<TermCandidate>& candidates) {
  const std::size_t n = text.size();
  const auto covering = [&](std::size_t w) {
    return candidate_covering(std::as_const(candidates), w);
  };
  for (std::size_t p = 0; p + 1 < n; ++p) {
    const std::string& word = text.folded(p);
    if (word.size() < 6 || word.size() > 7 || (word != "vacuna" && word != "vacunas") ||
        covering(p) != candidates.end()) {
      continue;
    }
    std::size_t end = p + 1;
    // vacuna BCG, vacuna VPH
    if (text.adjacent(end) && is_capital_abbreviation(text.word(end).written)) ++end;
    while (end < n && text.adjacent(end) && is_vaccine_kind(text.folded(end))) ++end;
    // vacuna contra la influenza, vacuna de hepatitis B, vacuna contra sarampión y rubéola
    const std::string& joint = end < n ? text.folded(end) : text.folded(p);
    if (end + 1 < n && text.adjacent(end) && text.adjacent(end + 1) &&
        (joint == "contra" || joint == "de" || joint == "para")) {
      // targets listed with commas belong to the name only where "y" closes the list
      // (vacuna contra sarampión, rubéola y paperas; not vacuna contra rotavirus, neumococo
      // 13 valente)
      std::size_t closed = end;
      for (std::size_t q = end + 1; q < n;) {
        const std::size_t target = vaccine_target_end(text, candidates, q);
        if (target == q) break;
        end = target;
        if (q == closed + 1 || text.folded(q - 1) == "y" || text.folded(q - 1) == "e") {
          closed = end;
        }
        const bool listed =
            end + 1 < n && !text.sentence_stop_between(end) && text.adjacent(end + 1) &&
            (text.clause_stop_between(end) || text.folded(end) == "y" || text.folded(end) == "e");
        if (!listed) break;
        q = text.clause_stop_between(end) ? end : end + 1;
      }
      end = closed;
    }
    if (end == p + 1) continue;
    // a term that runs on past the name is left whole
    if (!replace_by_span(text, p, end, TermKind::kMedicamento, candidates)) continue;
    p = end - 1;
  }
}

}  // namespace talmora::text
