#include "talmora/text/terms/placed_devices.hpp"

#include <algorithm>

#include "../pipeline/list_words.hpp"
#include "talmora/text/terms/anatomy_modifier.hpp"
#include "talmora/text/terms/term_vocabulary.hpp"
#include "talmora/text/terms/upper_initial.hpp"
#include "talmora/text/terms/whole_term.hpp"
#include "talmora/text/terms/word_set.hpp"

namespace talmora::embedded {
std::string_view list_dispositivos();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

const ListWords& device_heads() {
  static const ListWords words(embedded::list_dispositivos());
  return words;
}

// se coloca, se pasa, se retiró: the verbs that place, change or remove a device (folded)
constexpr auto kPlacingVerbs = sorted_words(std::to_array<std::string_view>(
    {"coloca",  "colocan",  "coloco",   "colocaron", "colocamos",  "pasa",      "pasan",
     "pasaron", "inserta",  "insertan", "inserto",   "insertaron", "deja",      "dejan",
     "dejo",    "dejaron",  "instala",  "instalo",   "implanta",   "implanto",  "cambia",
     "cambio",  "cambian",  "retira",   "retiran",   "retiro",     "retiraron", "avanza",
     "avanzo",  "canaliza", "canalizo", "recambio"}));
static_assert(all_distinct(kPlacingVerbs));
constexpr WordSet PLACING_VERBS{kPlacingVerbs};

// colocación de, paso de, retiro de: the nouns of placing, changing or removing one
constexpr auto kPlacingNouns = sorted_words(
    std::to_array<std::string_view>({"colocacion", "insercion", "paso", "retiro", "cambio",
                                     "recambio", "implantacion", "instalacion"}));
static_assert(all_distinct(kPlacingNouns));
constexpr WordSet PLACING_NOUNS{kPlacingNouns};

constexpr auto kDeviceArticles = sorted_words(
    std::to_array<std::string_view>({"un", "una", "el", "la", "los", "las", "nuevo", "nueva"}));
static_assert(all_distinct(kDeviceArticles));
constexpr WordSet DEVICE_ARTICLES{kDeviceArticles};

// Whether the text places, changes or removes what word p names.
bool placed_at(const ReviewText& text, std::size_t p) {
  std::size_t before = p;
  while (before > 0 && text.adjacent(before) && DEVICE_ARTICLES.contains(text.folded(before - 1)) &&
         before + 2 > p) {
    --before;
  }
  if (before == 0 || !text.adjacent(before)) return false;
  const std::string& word = text.folded(before - 1);
  if (PLACING_VERBS.contains(word)) return true;
  return (word == "de" || word == "del") && before >= 2 && text.adjacent(before - 1) &&
         PLACING_NOUNS.contains(text.folded(before - 2));
}

// The end of "de" and what names the device after word `end` - 1 (sonda de Foley, catéter de
// hemodiálisis), or `end`.
std::size_t device_name_end(const std::vector<TermCandidate>& candidates, const ReviewText& text,
                            std::size_t end) {
  if (end + 1 >= text.size() || !text.adjacent(end) || !text.adjacent(end + 1) ||
      (text.folded(end) != "de" && text.folded(end) != "del")) {
    return end;
  }
  const std::size_t name = end + 1;
  const auto procedure = std::find_if(candidates.begin(), candidates.end(), [&](const auto& c) {
    return c.first_word == name && c.kind == TermKind::kProcedimiento;
  });
  if (procedure != candidates.end()) return name + procedure->word_count;
  std::size_t last = name;
  while (last < text.size() && (last == name || text.adjacent(last)) &&
         starts_with_upper_case(text.word(last).written)) {
    ++last;
  }
  return last > name ? last : end;
}

}  // namespace

void add_placed_devices(const TermIndex& index, const ReviewText& text,
                        std::vector<TermCandidate>& candidates) {
  const ListWords& heads = device_heads();
  // the end of the last device placed: a device listed after it is placed too (se coloca
  // sonda de Foley y catéter venoso central)
  std::size_t listed_after = 0;
  for (std::size_t p = 1; p < text.size(); ++p) {
    const std::string& head = text.folded(p);
    if (!heads.may_hold(head) || !heads.contains(head)) continue;
    const bool listed = listed_after > 0 && !text.sentence_stop_between(p) &&
                        ((p == listed_after && text.clause_stop_between(p)) ||
                         (p == listed_after + 1 && text.adjacent(p) && text.adjacent(p - 1) &&
                          (text.folded(p - 1) == "y" || text.folded(p - 1) == "e")));
    if (!listed && !placed_at(text, p)) continue;
    const auto covering = candidate_covering(candidates, p);
    const bool named = covering != candidates.end() && covering->kind != TermKind::kAnatomia;
    if (!named) {
      const std::size_t end = device_name_end(candidates, text, p + 1);
      // a bare head, or one with an everyday adjective (la línea telefónica), names no device;
      // one with the part it goes in does (tubo de tórax)
      const bool sited = p + 1 < text.size() && text.adjacent(p + 1) &&
                         (is_anatomy_modifier(index, text.folded(p + 1), false) ||
                          ((text.folded(p + 1) == "de" || text.folded(p + 1) == "del") &&
                           qualifier_words(index, text, p, p + 1, TermKind::kProcedimiento) > 0));
      if ((end == p + 1 && !sited) ||
          !join_as_term(index, text, candidates, p, end, TermKind::kProcedimiento)) {
        continue;
      }
    } else if (covering->first_word != p) {
      continue;
    }
    const auto device = std::find_if(candidates.begin(), candidates.end(),
                                     [&](const auto& c) { return c.first_word == p; });
    listed_after = p + device->word_count;
    p = listed_after - 1;
  }
}

}  // namespace talmora::text
