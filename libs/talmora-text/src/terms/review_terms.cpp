#include "talmora/text/terms/review_terms.hpp"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>

#include "../pipeline/list_words.hpp"
#include "talmora/text/pipeline/eponyms.hpp"
#include "talmora/text/pipeline/fixed_phrases.hpp"
#include "talmora/text/terms/anatomy_context.hpp"
#include "talmora/text/terms/anatomy_modifier.hpp"
#include "talmora/text/terms/anatomy_phrases.hpp"
#include "talmora/text/terms/coordinated_symptoms.hpp"
#include "talmora/text/terms/described_lesions.hpp"
#include "talmora/text/terms/disease_name_parts.hpp"
#include "talmora/text/terms/everyday_words.hpp"
#include "talmora/text/terms/exam_heads.hpp"
#include "talmora/text/terms/exam_usage.hpp"
#include "talmora/text/terms/finding_form.hpp"
#include "talmora/text/terms/headed_procedures.hpp"
#include "talmora/text/terms/look_alikes.hpp"
#include "talmora/text/terms/placed_devices.hpp"
#include "talmora/text/terms/review_text.hpp"
#include "talmora/text/terms/sample_adjectives.hpp"
#include "talmora/text/terms/substance_diseases.hpp"
#include "talmora/text/terms/symptom_names.hpp"
#include "talmora/text/terms/term_vocabulary.hpp"
#include "talmora/text/terms/upper_initial.hpp"
#include "talmora/text/terms/vaccine_names.hpp"
#include "talmora/text/terms/whole_term.hpp"

namespace talmora::embedded {
std::string_view list_cursos_de_enfermedad();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

const ListWords& course_words() {
  static const ListWords words(embedded::list_cursos_de_enfermedad());
  return words;
}

constexpr auto kElectrolyteWords = sorted_words(std::to_array<std::string_view>(
    {"calcio", "potasio", "fosforo", "magnesio", "sodio", "cloro"}));
static_assert(all_distinct(kElectrolyteWords));
constexpr WordSet ELECTROLYTE_WORDS{kElectrolyteWords};

constexpr auto kDePieHeads = sorted_words(
    std::to_array<std::string_view>({"uña", "dedo", "arco", "cara", "dorso", "uñas", "dedos",
                                     "talon", "borde", "planta", "plantas", "empeine"}));
static_assert(all_distinct(kDePieHeads));
constexpr WordSet DE_PIE_HEADS{kDePieHeads};

// The procedures that give a medicine: "nebulización con salbutamol".
constexpr auto kAdministrationWays = sorted_words(std::to_array<std::string_view>(
    {"nebulizacion", "nebulizaciones", "infusion", "infusiones", "inhalacion", "inhalaciones"}));
static_assert(all_distinct(kAdministrationWays));
constexpr WordSet ADMINISTRATION_WAYS{kAdministrationWays};

// Manoeuvres, tests and scales named after a person: "maniobra de Epley", "prueba de
// Romberg", "escala de Barthel".
constexpr auto kEponymExamHeads = sorted_words(std::to_array<std::string_view>(
    {"maniobra", "maniobras", "prueba", "pruebas", "test", "escala", "escalas"}));
static_assert(all_distinct(kEponymExamHeads));
constexpr WordSet EPONYM_EXAM_HEADS{kEponymExamHeads};

// Diseases and signs named after a person: "enfermedad de Graves", "signo de Murphy",
// "fenómeno de Raynaud", "tumor de Wilms", "malformación de Arnold-Chiari".
constexpr auto kEponymDiseaseHeads = sorted_words(std::to_array<std::string_view>(
    {"enfermedad", "enfermedades", "sindrome", "sindromes", "signo", "signos", "fenomeno", "tumor",
     "tumores", "malformacion", "anomalia", "quiste", "purpura", "corea", "ulcera"}));
static_assert(all_distinct(kEponymDiseaseHeads));

// The heads among them that are named after a person only in the eponym list: "fenómeno de
// Raynaud", "tumor de Wilms", "quiste de Baker".
constexpr auto kListedEponymHeads = sorted_words(
    std::to_array<std::string_view>({"fenomeno", "tumor", "tumores", "quiste", "ulcera"}));
static_assert(all_distinct(kListedEponymHeads));
constexpr WordSet LISTED_EPONYM_HEADS{kListedEponymHeads};
constexpr WordSet EPONYM_DISEASE_HEADS{kEponymDiseaseHeads};

// The heads that name a tumour only with what completes their name: "tumor neuroendocrino",
// "neoplasia de colon", "cáncer del cuello uterino".
constexpr auto kBareTumourHeads = sorted_words(std::to_array<std::string_view>(
    {"tumor", "tumores", "neoplasia", "neoplasias", "cancer", "canceres"}));
static_assert(all_distinct(kBareTumourHeads));
constexpr WordSet BARE_TUMOUR_HEADS{kBareTumourHeads};

// The heads of an injury or a failing structure, which name a diagnosis only with the part
// they hit, as the classification does: "ruptura parcial del manguito rotador", "luxación de
// hombro", "lesión del menisco medial", "prolapso de la válvula mitral".
constexpr auto kBareInjuryHeads = sorted_words(std::to_array<std::string_view>(
    {"ruptura",     "rupturas",    "rotura",      "roturas",      "desgarro",    "desgarros",
     "lesion",      "lesiones",    "luxacion",    "luxaciones",   "subluxacion", "contusion",
     "contusiones", "avulsion",    "amputacion",  "desinsercion", "prolapso",    "insuficiencia",
     "compresion",  "infeccion",   "infecciones", "herida",       "heridas",     "trauma",
     "traumas",     "traumatismo", "traumatismos"}));
static_assert(all_distinct(kBareInjuryHeads));
constexpr WordSet BARE_INJURY_HEADS{kBareInjuryHeads};

// The heads of an organ's failure, which name a diagnosis only with the organ's adjective:
// "insuficiencia suprarrenal", "falla cardíaca", "disfunción eréctil".
constexpr auto kOrganFailureHeads = sorted_words(
    std::to_array<std::string_view>({"insuficiencia", "disfuncion", "falla", "fallo"}));
static_assert(all_distinct(kOrganFailureHeads));
constexpr WordSet ORGAN_FAILURE_HEADS{kOrganFailureHeads};

// Adjectives of a place in the body that name no organ: "falla central" is no diagnosis.
constexpr auto kPlaceOnlyAdjectives = sorted_words(std::to_array<std::string_view>(
    {"central", "centrales", "periferica", "periferico", "lateral", "medial", "superior",
     "inferior", "anterior", "posterior", "distal", "proximal", "superficial", "profunda",
     "profundo", "interna", "interno", "externa", "externo"}));
static_assert(all_distinct(kPlaceOnlyAdjectives));
constexpr WordSet PLACE_ONLY_ADJECTIVES{kPlaceOnlyAdjectives};

class TermScan {
 public:
  TermScan(const TermIndex& index, const ReviewText& text)
      : index_(index), text_(text), skipped_(text.size(), false) {}

  std::vector<TermCandidate> run() {
    const std::size_t n = text_.size();
    std::size_t p = 0;
    while (p < n) {
      if (const std::size_t words = FixedPhrases::instance().match(text_, p); words > 0) {
        skip(p, words);
        p += words;
        continue;
      }
      if (standing_phrase_at(p)) {
        skip(p, 2);
        p += 2;
        continue;
      }
      p += longest_match(p);
    }
    return std::move(candidates_);
  }

  const std::vector<bool>& skipped() const { return skipped_; }

 private:
  void skip(std::size_t p, std::size_t count) {
    std::fill_n(skipped_.begin() + static_cast<std::ptrdiff_t>(p), count, true);
  }

  // "de pie" means standing unless the word before it or a laterality after it shows a
  // foot (dolor de pie derecho, uña de pie).
  bool standing_phrase_at(std::size_t p) const {
    if (p + 1 >= text_.size() || text_.folded(p) != "de" || text_.folded(p + 1) != "pie") {
      return false;
    }
    if (p + 2 < text_.size() && LATERALITY_WORDS.contains(text_.folded(p + 2))) return false;
    if (p == 0) return true;
    const std::string& before = text_.folded(p - 1);
    return !ANATOMY_CLUE_WORDS.contains(before) && !DE_PIE_HEADS.contains(before);
  }

  // Adds the longest term that starts at p; returns the number of words consumed. The key
  // of the first n words is the first key_ends_[n - 1] bytes of the key of them all.
  std::size_t longest_match(std::size_t p) {
    const std::size_t longest = std::min(text_.size() - p, index_.max_term_words);
    key_.clear();
    key_ends_.clear();
    for (std::size_t i = p; i < p + longest; ++i) {
      // a listed name runs over a line feed, never over a comma or a sentence's end
      // (BCG. Vacuna)
      if (i > p && text_.punctuation_between(i)) break;
      key_.push_word(text_.folded(i));
      key_ends_.push_back(key_.encoded().size());
      if (index_.term_prefixes.find(key_.encoded()) == nullptr) break;
    }
    for (std::size_t count = key_ends_.size(); count >= 1; --count) {
      const std::string_view key = key_.encoded().substr(0, key_ends_[count - 1]);
      if (const TermKind* found = index_.terms.find(key)) {
        return add_candidate(p, count, key, *found);
      }
    }
    // amoxicilina clavulánico, amoxicilina clavulanato: the second principle of a combination
    // said without the word its listed name has
    if (longest > 0 && is_combination_partner(p)) {
      return add_candidate(p, 1, key_.encoded().substr(0, key_ends_[0]), TermKind::kMedicamento);
    }
    // gingivorragia, linfocitosis, turbinoplastia: a term no list names, known by its ending
    if (longest > 0) {
      if (const std::optional<TermKind> kind = kind_by_form(text_.word(p))) {
        return add_candidate(p, 1, key_.encoded().substr(0, key_ends_[0]), *kind);
      }
    }
    // insuficiencia suprarrenal primaria, falla cardíaca: the failure of an organ
    if (longest > 1 && ORGAN_FAILURE_HEADS.contains(text_.folded(p)) && text_.adjacent(p + 1) &&
        !LATERALITY_WORDS.contains(text_.folded(p + 1)) &&
        !PLACE_ONLY_ADJECTIVES.contains(text_.folded(p + 1)) &&
        is_anatomy_modifier(index_, text_.folded(p + 1), false)) {
      return add_candidate(p, 1, key_.encoded().substr(0, key_ends_[0]), TermKind::kEnfermedad);
    }
    // lipoma, macroadenoma hipofisario: a tumour named by its histology
    if (longest > 0 && is_histology_tumour(text_.folded(p))) {
      return add_candidate(p, 1, key_.encoded().substr(0, key_ends_[0]), TermKind::kEnfermedad);
    }
    // tumor neuroendocrino, tumor de páncreas, ruptura parcial del manguito rotador: a bare
    // head names a tumour with what completes its name or with its organ, an injury with the
    // part it hits
    // púrpura trombocitopénica inmune: a sign of the skin named with its kind is a disease
    if (longest > 0 && text_.folded(p) == "purpura" &&
        qualifier_words(index_, text_, p, p + 1, TermKind::kEnfermedad) > 0) {
      return add_candidate(p, 1, key_.encoded().substr(0, key_ends_[0]), TermKind::kEnfermedad);
    }
    if (longest > 0 && (BARE_TUMOUR_HEADS.contains(text_.folded(p)) ||
                        BARE_INJURY_HEADS.contains(text_.folded(p)))) {
      const std::size_t qualifiers =
          qualifier_words(index_, text_, p, p + 1, TermKind::kEnfermedad);
      if ((qualifiers > 0 && BARE_TUMOUR_HEADS.contains(text_.folded(p))) ||
          names_part_after_de(p + 1 + qualifiers)) {
        return add_candidate(p, 1, key_.encoded().substr(0, key_ends_[0]), TermKind::kEnfermedad);
      }
    }
    return 1;
  }

  // Whether "de" or "del" and a body part begin at word i.
  bool names_part_after_de(std::size_t i) const {
    const std::size_t part = part_after_de(text_, i);
    if (part == i || part >= text_.size()) return false;
    TermKey key;
    for (std::size_t n = part; n < text_.size() && n < part + 3; ++n) {
      if (n > part && !text_.adjacent(n)) break;
      key.push_word(text_.folded(n));
      const TermKind* kind = index_.terms.find(key);
      if (kind != nullptr && *kind == TermKind::kAnatomia) return true;
    }
    return false;
  }

  // Whether word p, right after a medicine (or after "/" or "con" and one), is a principle
  // whose listed name adds "ácido" before it or its salt after it (ácido clavulánico,
  // clavulanato de potasio).
  bool is_combination_partner(std::size_t p) const {
    if (p == 0 || candidates_.empty() || !text_.adjacent(p)) return false;
    const TermCandidate& before = candidates_.back();
    const std::size_t before_end = before.first_word + before.word_count;
    const bool joined =
        before_end == p || (before_end + 1 == p && text_.adjacent(p - 1) &&
                            (text_.folded(p - 1) == "con" || text_.folded(p - 1) == "mas"));
    if (before.kind != TermKind::kMedicamento || !joined) return false;
    const std::string& word = text_.folded(p);
    TermKey name;
    const auto is_medicine = [&](std::initializer_list<std::string_view> words) {
      name.clear();
      for (const std::string_view piece : words) name.push_word(piece);
      const TermKind* kind = index_.terms.find(name);
      return kind != nullptr && *kind == TermKind::kMedicamento;
    };
    return is_medicine({"acido", word}) || is_medicine({word, "de", "potasio"}) ||
           is_medicine({word, "de", "sodio"});
  }

  // Whether "con" or "de" and a medicine's name begin at word i.
  bool gives_medicine(std::size_t i) const {
    if (i + 1 >= text_.size() || !text_.adjacent(i) || !text_.adjacent(i + 1) ||
        (text_.folded(i) != "con" && text_.folded(i) != "de")) {
      return false;
    }
    TermKey key;
    for (std::size_t n = i + 1; n < text_.size() && n < i + 4; ++n) {
      if (n > i + 1 && !text_.adjacent(n)) break;
      key.push_word(text_.folded(n));
      if (const TermKind* kind = index_.terms.find(key); kind && *kind == TermKind::kMedicamento) {
        return true;
      }
    }
    return false;
  }

  // hidróxido de aluminio y magnesio, carbonato de calcio más vitamina D, hierro y ácido
  // fólico: a name listed with a medicine just before or after it is one more medicine given
  bool joined_to_medicine(std::size_t p, std::size_t end) const {
    const auto is_and = [&](std::size_t w) {
      const std::string& word = text_.folded(w);
      return word == "y" || word == "e" || word == "mas";
    };
    if (p >= 2 && !candidates_.empty() && text_.adjacent(p) && text_.adjacent(p - 1) &&
        is_and(p - 1)) {
      const TermCandidate& before = candidates_.back();
      if (before.kind == TermKind::kMedicamento && before.first_word + before.word_count == p - 1) {
        return true;
      }
    }
    if (end >= text_.size() || text_.sentence_stop_between(end)) return false;
    std::size_t next = end;
    if (!text_.clause_stop_between(end)) {
      if (!is_and(end) || end + 1 >= text_.size() || !text_.adjacent(end + 1)) return false;
      ++next;
    }
    TermKey key;
    for (std::size_t n = next; n < text_.size() && n < next + 3; ++n) {
      if (n > next && !text_.adjacent(n)) break;
      key.push_word(text_.folded(n));
      const TermKind* kind = index_.terms.find(key);
      if (kind != nullptr && *kind == TermKind::kMedicamento &&
          index_.everyday_medicines.find(key) == nullptr) {
        return true;
      }
    }
    return false;
  }

  // The kind of the match of `key` at words [p, p + count), or none for an everyday use.
  std::optional<TermKind> kind_in_context(std::size_t p, std::size_t count, std::string_view key,
                                          TermKind kind) const {
    // Na 135, K 4,2: a lab symbol is an exam only before its value
    if (count == 1 && index_.value_exams.contains(text_.folded(p))) {
      return value_after(text_, p + 1) ? std::optional(TermKind::kExamen) : std::nullopt;
    }
    // sodio 140, potasio de 6,8, albúmina sérica de 1,1, vitamina D3 de 15: a measured value
    // is an exam; calcio 600 mg is a dose. Every vitamin is measured as the exam lists'
    // vitamina D and B12 are.
    const bool measured = index_.measured_medicines.find(key) != nullptr ||
                          (count == 2 && text_.folded(p) == "vitamina");
    if (kind == TermKind::kMedicamento &&
        ((count == 1 && ELECTROLYTE_WORDS.contains(text_.folded(p))) || measured)) {
      const std::size_t named =
          p + count + qualifier_words(index_, text_, p, p + count, TermKind::kExamen);
      if (const auto value = value_after(text_, named); value && !is_dose_value(text_, *value)) {
        return TermKind::kExamen;
      }
      // estradiol bajo, vitamina D normal: a level the exam lists measure too
      if (measured && reported_level_after(text_, named)) return TermKind::kExamen;
      // se solicita vitamina B12: the level is asked for, no medicine given
      if (measured && requested_as_test(text_, p, p + count) &&
          !shows_medicine(text_, p, p + count)) {
        return TermKind::kExamen;
      }
    }
    // niveles de ácido valproico, digoxina sérica: the level of a medicine is measured
    if (kind == TermKind::kMedicamento && named_as_measured(text_, p, p + count)) {
      return TermKind::kExamen;
    }
    // etanol en sangre, etanol negativo: a medicine reported as measured; an everyday name or
    // a germ is read below
    if (kind == TermKind::kMedicamento && index_.everyday_medicines.find(key) == nullptr &&
        reported_as_measured(text_, p + count)) {
      return TermKind::kExamen;
    }
    if (kind == TermKind::kMedicamento && found_by_named_test(text_, p)) return std::nullopt;
    // gonadotropina coriónica humana fracción beta: the chain after the name or after its origin
    if (kind == TermKind::kMedicamento && p + count < text_.size() &&
        (hormone_chain_words(text_, p + count) > 0 ||
         (text_.adjacent(p + count) && hormone_chain_words(text_, p + count + 1) > 0))) {
      return TermKind::kExamen;
    }
    // dieta baja en sodio, alimentos ricos en hierro: a nutrient, no term
    if (kind == TermKind::kMedicamento && index_.everyday_medicines.find(key) != nullptr &&
        named_in_diet(text_, p)) {
      return std::nullopt;
    }
    if (kind == TermKind::kMedicamento && !index_.everyday_medicines.empty()) {
      const auto* everyday = index_.everyday_medicines.find(key);
      if (everyday != nullptr && !shows_medicine(text_, p, p + count) &&
          !joined_to_medicine(p, p + count)) {
        // zinc and litio are lab values only where the text measures them (batería de litio)
        const bool bare_lab = count == 1 && is_bare_lab_word(text_.folded(p));
        if (*everyday == TermKind::kExamen && !bare_lab && !shows_lab_value(text_, p, p + count)) {
          return std::nullopt;
        }
        return *everyday;
      }
    }
    // nebulizaciones con bromuro de ipratropio: the way a medicine is given; the medicine is
    // what the physician checks
    if (kind == TermKind::kProcedimiento && count == 1 &&
        ADMINISTRATION_WAYS.contains(text_.folded(p)) && gives_medicine(p + 1)) {
      return std::nullopt;
    }
    if (kind == TermKind::kEnfermedad && is_everyday_disease_use(text_, p, p + count)) {
      return std::nullopt;
    }
    if (kind == TermKind::kExamen && index_.tested_diseases.find(key) != nullptr &&
        !requested_as_test(text_, p, p + count)) {
      return TermKind::kEnfermedad;
    }
    return kind;
  }

  // Adds the term of `key` at words [p, p + count) with the words that complete its name;
  // returns the number of words it takes.
  std::size_t add_candidate(std::size_t p, std::size_t listed, std::string_view key,
                            TermKind found_kind) {
    const std::optional<TermKind> in_context = kind_in_context(p, listed, key, found_kind);
    if (!in_context) return listed;
    const TermKind kind = *in_context;
    const std::size_t count = listed + qualifier_words(index_, text_, p, p + listed, kind);
    TermCandidate candidate;
    candidate.text = text_.span_text(p, p + count);
    candidate.start_char = text_.word(p).start_char;
    candidate.end_char = text_.word(p + count - 1).end_char;
    candidate.kind = kind;
    candidate.first_word = p;
    candidate.word_count = count;
    // The memo is keyed by the text: a text's kind and substance never change.
    if (kind == TermKind::kMedicamento) {
      candidate.confusable = index_.look_alike_memo.get(LookAlikeList::kDrugs, candidate.text, [&] {
        return find_similar_terms(candidate.text, index_.drug_look_alikes, index_.drug_confusables,
                                  {substance_of(index_, candidate.text), kind, &index_.substances});
      });
    } else if (kind == TermKind::kExamen || kind == TermKind::kProcedimiento) {
      candidate.confusable = index_.look_alike_memo.get(LookAlikeList::kExams, candidate.text, [&] {
        return find_similar_terms(candidate.text, index_.exam_look_alikes, index_.exam_confusables,
                                  {substance_of(index_, candidate.text), kind, &index_.substances});
      });
    }
    candidates_.push_back(std::move(candidate));
    return count;
  }

  const TermIndex& index_;
  const ReviewText& text_;
  std::vector<bool> skipped_;
  std::vector<TermCandidate> candidates_;
  TermKey key_;
  std::vector<std::size_t> key_ends_;
};

std::vector<WordFlags> word_flags(const std::vector<TermCandidate>& candidates,
                                  const std::vector<bool>& skipped) {
  std::vector<WordFlags> flags(skipped.size());
  for (const TermCandidate& candidate : candidates) {
    const std::size_t end = candidate.first_word + candidate.word_count;
    const bool anatomy = candidate.kind == TermKind::kAnatomia;
    if (anatomy) flags[candidate.first_word].anatomy_start = end;
    for (std::size_t i = candidate.first_word; i < end; ++i) {
      (anatomy ? flags[i].anatomy_covered : flags[i].phrase_covered) = true;
    }
  }
  for (std::size_t i = 0; i < skipped.size(); ++i) {
    if (skipped[i]) flags[i].phrase_covered = true;
  }
  return flags;
}

// The phrases replace the candidates they contain and join the list in word order.
void merge_anatomy_phrases(const ReviewText& text, const std::vector<WordSpan>& spans,
                           std::vector<TermCandidate>& candidates) {
  // The spans are in order and do not overlap: only the last one that starts at or before
  // a candidate can hold it.
  std::erase_if(candidates, [&](const TermCandidate& candidate) {
    const auto after = std::partition_point(spans.begin(), spans.end(), [&](const WordSpan& span) {
      return span.first <= candidate.first_word;
    });
    return after != spans.begin() &&
           candidate.first_word + candidate.word_count <= std::prev(after)->end;
  });
  for (const WordSpan& span : spans) {
    candidates.push_back(span_candidate(text, span.first, span.end, TermKind::kAnatomia));
  }
  sort_by_word(candidates);
}

// fractura intertrocantérica, supracondílea, diafisaria: an adjective of a region of a bone
// (trocánter, cóndilo, diáfisis, metáfisis, epífisis), which leaves the bone to be named
bool names_bone_region(const ReviewText& text, std::size_t first, std::size_t end) {
  for (std::size_t k = first + 1; k < end; ++k) {
    const std::string& word = text.folded(k);
    if (word.find("trocanter") != std::string::npos || word.find("condile") != std::string::npos ||
        word.find("fisari") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A disease followed by "de" or "del" and the body part it hits becomes one diagnosis that
// takes the part in, without its side (the side is not part of the diagnosis' name):
// fractura diafisaria de fémur, adenocarcinoma de colon sigmoide, carcinoma papilar de
// tiroides, trombosis de vena porta. A disease whose name has its site already (trombosis
// venosa profunda de miembro inferior) takes no second one.
void merge_injuries(const TermIndex& index, const ReviewText& text,
                    std::vector<TermCandidate>& candidates) {
  for (std::size_t i = 0; i + 1 < candidates.size(); ++i) {
    TermCandidate& injury = candidates[i];
    if (injury.kind != TermKind::kEnfermedad) continue;
    const std::size_t named_end = injury.first_word + injury.word_count;
    if (!is_tumour_head(text.folded(injury.first_word)) &&
        names_site(index, text, injury.first_word, named_end) &&
        !names_bone_region(text, injury.first_word, named_end)) {
      continue;
    }
    const std::size_t part = part_after_de(text, named_end);
    const TermCandidate& anatomy = candidates[i + 1];
    if (part == named_end || anatomy.kind != TermKind::kAnatomia || anatomy.first_word != part) {
      continue;
    }
    std::size_t end = end_without_side(text, part, anatomy.first_word + anatomy.word_count);
    // fractura de tibia y peroné, infección de piel y tejidos blandos: two parts joined by y
    std::size_t parts = 1;
    if (end == anatomy.first_word + anatomy.word_count && i + 2 < candidates.size()) {
      const TermCandidate& second = candidates[i + 2];
      if (second.kind == TermKind::kAnatomia && second.first_word == end + 1 &&
          text.adjacent(end) && text.adjacent(end + 1) &&
          (text.folded(end) == "y" || text.folded(end) == "e")) {
        end = end_without_side(text, second.first_word, second.first_word + second.word_count);
        parts = 2;
      }
    }
    const TermCandidate& last_part = candidates[i + parts];
    // cáncer de pulmón de células no pequeñas: the cells after the organ
    if (end == last_part.first_word + last_part.word_count) {
      if (is_tumour_head(text.folded(injury.first_word))) end += cell_type_words(text, end);
      // carcinoma de mama metastásico, fractura de fémur patológica: its kind after the part
      end += qualifier_words(index, text, injury.first_word, end, TermKind::kEnfermedad);
    }
    injury.word_count = end - injury.first_word;
    injury.text = text.span_text(injury.first_word, end);
    injury.end_char = text.word(end - 1).end_char;
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     candidates.begin() + static_cast<std::ptrdiff_t>(i + 1 + parts));
  }
}

// A symptom followed by an adjective of a body part (not its side) is one finding with the
// qualifiers that follow (sangrado uterino anormal); an anatomy term that the adjective made
// is taken in.
void add_sited_symptoms(const TermIndex& index, const ReviewText& text,
                        std::vector<TermCandidate>& candidates) {
  std::vector<bool> covered(text.size(), false);
  for (const TermCandidate& candidate : candidates) {
    for (std::size_t i = 0; i < candidate.word_count; ++i) covered[candidate.first_word + i] = true;
  }
  bool added = false;
  for (std::size_t p = 0; p + 1 < text.size(); ++p) {
    const std::string& site = text.folded(p + 1);
    if (covered[p] || !is_felt_symptom(text.folded(p)) || LATERALITY_WORDS.contains(site) ||
        !is_anatomy_modifier(index, site, false)) {
      continue;
    }
    std::erase_if(candidates, [&](const TermCandidate& c) {
      return c.kind == TermKind::kAnatomia && c.first_word == p + 1 && c.word_count == 1;
    });
    if (std::any_of(candidates.begin(), candidates.end(), [&](const TermCandidate& c) {
          return c.first_word <= p + 1 && p + 1 < c.first_word + c.word_count;
        })) {
      continue;
    }
    std::size_t end = p + 2 + qualifier_words(index, text, p, p + 2, TermKind::kEnfermedad);
    while (end > p + 2 && covered[end - 1]) --end;
    candidates.push_back(span_candidate(text, p, end, TermKind::kEnfermedad));
    added = true;
    p = end - 1;
  }
  if (added) sort_by_word(candidates);
}

// exacerbación de EPOC, descompensación de cirrosis: the moment of a disease's course is
// part of the diagnosis
void extend_over_course(const ReviewText& text, std::vector<TermCandidate>& candidates) {
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    TermCandidate& term = candidates[c];
    const std::size_t q = term.first_word;
    if (term.kind != TermKind::kEnfermedad || q < 2 || !text.adjacent(q) || !text.adjacent(q - 1) ||
        (text.folded(q - 1) != "de" && text.folded(q - 1) != "del") ||
        !course_words().contains(text.folded(q - 2))) {
      continue;
    }
    if (c > 0 && candidates[c - 1].first_word + candidates[c - 1].word_count > q - 2) continue;
    term.first_word = q - 2;
    term.word_count += 2;
    term.start_char = text.word(q - 2).start_char;
    term.text = text.span_text(q - 2, q + term.word_count - 2);
  }
}

// A head "de" a name written with a capital is one term of the head's kind with that name
// (maniobra de Epley, enfermedad de Graves; its parts joined by hyphens or spaces), and so
// is a head with an abbreviation in capitals (escala CAM); terms found inside the name are
// taken in. The candidates are in word order and stay so.
void add_eponym_terms(const TermIndex& index, const ReviewText& text, const WordSet& heads,
                      TermKind kind, std::vector<TermCandidate>& candidates) {
  const auto covers = [&](std::size_t w) {
    return candidate_covering(std::as_const(candidates), w) != candidates.end();
  };
  for (std::size_t p = 0; p + 1 < text.size(); ++p) {
    if (!heads.contains(text.folded(p))) continue;
    // escala CAM, síndrome HELLP: named by an abbreviation
    if (text.adjacent(p + 1) && is_capital_abbreviation(text.word(p + 1).written) && !covers(p) &&
        !covers(p + 1)) {
      replace_by_span(text, p, p + 2, kind, candidates);
      ++p;
      continue;
    }
    if (p + 2 >= text.size() || text.folded(p + 1) != "de" ||
        !starts_with_upper_case(text.word(p + 2).written) || covers(p) || covers(p + 1) ||
        text.clause_stop_between(p + 1) || text.clause_stop_between(p + 2)) {
      continue;
    }
    // fenómeno de El Niño, el tumor de Martha: a head that names everyday things or is said of
    // a person takes only a name of the eponym list
    if (LISTED_EPONYM_HEADS.contains(text.folded(p)) &&
        !is_listed_eponym(text.word(p + 2).written)) {
      continue;
    }
    std::size_t end = p + 3;
    while (end < text.size() && !text.clause_stop_between(end) &&
           starts_with_upper_case(text.word(end).written)) {
      ++end;
    }
    // malformación de Arnold-Chiari tipo I, enfermedad de Crohn ileal: a disease's qualifiers
    if (kind == TermKind::kEnfermedad) end += qualifier_words(index, text, p, end, kind);
    if (!replace_by_span(text, p, end, kind, candidates)) continue;
    p = end - 1;
  }
}

// síndrome de caídas, síndrome de abstinencia alcohólica, trastorno del espectro autista: a
// syndrome or a disorder named by a common noun after "de" is one diagnosis with that noun, a term
// that begins there and their qualifiers; a listed syndrome or one named after a person is already
// one.
void add_syndrome_names(const TermIndex& index, const ReviewText& text,
                        std::vector<TermCandidate>& candidates) {
  bool added = false;
  for (std::size_t p = 0; p + 2 < text.size(); ++p) {
    if ((text.folded(p) != "sindrome" && text.folded(p) != "trastorno") ||
        (text.folded(p + 1) != "de" && text.folded(p + 1) != "del") || !text.adjacent(p + 1) ||
        !text.adjacent(p + 2)) {
      continue;
    }
    const std::size_t noun = p + 2;
    const std::string& word = text.folded(noun);
    if (word.size() < 3 || starts_with_upper_case(text.word(noun).written) ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      continue;
    }
    const auto covering = [&](std::size_t w) {
      return std::find_if(candidates.begin(), candidates.end(), [&](const TermCandidate& c) {
        return c.first_word <= w && w < c.first_word + c.word_count;
      });
    };
    if (covering(p) != candidates.end() || covering(p + 1) != candidates.end()) continue;
    std::size_t end = noun + 1;
    if (const auto inner = covering(noun); inner != candidates.end()) {
      if (inner->first_word != noun) continue;
      end = noun + inner->word_count;
      candidates.erase(inner);
    }
    end += qualifier_words(index, text, p, end, TermKind::kEnfermedad);
    std::erase_if(candidates, [&](const TermCandidate& c) {
      return c.first_word >= noun && c.first_word + c.word_count <= end;
    });
    if (covering(end - 1) != candidates.end()) continue;
    candidates.push_back(span_candidate(text, p, end, TermKind::kEnfermedad));
    added = true;
    p = end - 1;
  }
  if (added) sort_by_word(candidates);
}

// The words that name an infection only with the germ that causes it: "infección por VIH",
// "colonización por Klebsiella pneumoniae".
constexpr auto kInfectionHeads = sorted_words(std::to_array<std::string_view>(
    {"infeccion", "infecciones", "coinfeccion", "sobreinfeccion", "colonizacion"}));
static_assert(all_distinct(kInfectionHeads));
constexpr WordSet INFECTION_HEADS{kInfectionHeads};

// An infection named by its germ after "por" is one diagnosis with the germ and the qualifiers
// that follow (infección por virus del papiloma humano); terms found inside it are taken in.
void add_infections_by_germ(const TermIndex& index, const ReviewText& text,
                            std::vector<TermCandidate>& candidates) {
  bool added = false;
  for (std::size_t p = 0; p + 2 < text.size(); ++p) {
    if (!INFECTION_HEADS.contains(text.folded(p))) continue;
    // infección de transmisión sexual por Chlamydia trachomatis, infección urinaria alta por...
    std::size_t by = p + 1;
    if (by + 2 < text.size() && text.folded(by) == "de" && text.folded(by + 1) == "transmision") {
      by += 3;
    }
    // the qualifiers take the germ in after "por"
    const std::size_t end = by + qualifier_words(index, text, p, by, TermKind::kEnfermedad);
    bool germ = false;
    for (std::size_t k = by; k + 1 < end && !germ; ++k) {
      germ = text.folded(k) == "por" && organism_words(text, k + 1) > 0;
    }
    if (!germ) continue;
    if (std::any_of(candidates.begin(), candidates.end(), [&](const TermCandidate& c) {
          return c.first_word < end && p < c.first_word + c.word_count &&
                 (c.first_word < p || c.first_word + c.word_count > end);
        })) {
      continue;
    }
    replace_by_span(text, p, end, TermKind::kEnfermedad, candidates);
    added = true;
    p = end - 1;
  }
  if (added) sort_by_word(candidates);
}

std::vector<TermFinding> finish_term_findings(const AnatomyContext& context,
                                              std::vector<TermCandidate>& candidates,
                                              const CandidateSpans& secure,
                                              const CandidateSpans& accepted) {
  std::vector<TermFinding> findings;
  for (TermCandidate& candidate : candidates) {
    if (!context.keep_term(candidate, secure, &accepted)) continue;
    findings.push_back({std::move(candidate.text), std::move(candidate.confusable),
                        candidate.start_char, candidate.end_char, candidate.kind});
  }
  return findings;
}

}  // namespace

std::vector<TermFinding> review_terms(const TermIndex& index, std::string_view text) {
  const ReviewText words(text);
  if (words.size() == 0) return {};

  TermScan scan(index, words);
  std::vector<TermCandidate> candidates = scan.run();
  const std::vector<WordFlags> flags = word_flags(candidates, scan.skipped());
  if (const auto spans = build_anatomy_phrases(index, words, flags); !spans.empty()) {
    merge_anatomy_phrases(words, spans, candidates);
  }
  add_vaccine_names(words, candidates);
  add_substance_diseases(index, words, candidates);
  merge_injuries(index, words, candidates);
  extend_over_course(words, candidates);
  add_sited_symptoms(index, words, candidates);
  extend_symptom_names(words, candidates);
  add_described_lesions(words, candidates);
  add_coordinated_symptoms(words, candidates);
  add_eponym_terms(index, words, EPONYM_EXAM_HEADS, TermKind::kExamen, candidates);
  add_eponym_terms(index, words, EPONYM_DISEASE_HEADS, TermKind::kEnfermedad, candidates);
  add_syndrome_names(index, words, candidates);
  add_infections_by_germ(index, words, candidates);
  add_exams_by_usage(words, candidates);
  add_test_head_exams(index, words, candidates);
  add_exams_by_sample_adjective(index, words, candidates);
  add_placed_devices(index, words, candidates);
  add_headed_procedures(index, words, candidates);

  const AnatomyContext context(words);
  CandidateSpans secure;
  for (const TermCandidate& candidate : candidates) {
    if (context.is_secure_anatomy(candidate)) {
      secure.push_back({candidate.first_word, candidate.word_count});
    }
  }
  CandidateSpans accepted;
  for (const TermCandidate& candidate : candidates) {
    if (context.keep_term(candidate, secure, nullptr)) {
      accepted.push_back({candidate.first_word, candidate.word_count});
    }
  }
  return finish_term_findings(context, candidates, secure, accepted);
}

}  // namespace talmora::text
