#include "talmora/text/terms/whole_term.hpp"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "../pipeline/list_words.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/strip_accents.hpp"
#include "talmora/text/terms/anatomy_modifier.hpp"
#include "talmora/text/terms/disease_name_parts.hpp"
#include "talmora/text/terms/exam_usage.hpp"
#include "talmora/text/terms/sample_adjectives.hpp"
#include "talmora/text/terms/symptom_names.hpp"
#include "talmora/text/terms/term_vocabulary.hpp"
#include "talmora/text/terms/upper_initial.hpp"
#include "talmora/text/terms/word_set.hpp"

namespace talmora::embedded {
std::string_view list_calificativos_clinicos();
std::string_view list_estados_de_enfermedad();
std::string_view list_posiciones_de_hallazgo();
std::string_view list_muestras();
std::string_view list_materiales_de_procedimiento();
std::string_view list_origenes_de_biologicos();
std::string_view list_formas_de_medicamento();
std::string_view list_complementos_de_enfermedad();
std::string_view list_proyecciones_de_imagen();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

const ListWords& qualifiers() {
  static const ListWords words(embedded::list_calificativos_clinicos());
  return words;
}

const ListWords& disease_states() {
  static const ListWords words(embedded::list_estados_de_enfermedad());
  return words;
}

const ListWords& biologic_origins() {
  static const ListWords words(embedded::list_origenes_de_biologicos());
  return words;
}

const ListWords& medicine_forms() {
  static const ListWords words(embedded::list_formas_de_medicamento());
  return words;
}

const ListWords& disease_complements() {
  static const ListWords words(embedded::list_complementos_de_enfermedad());
  return words;
}

const ListWords& samples() {
  static const ListWords words(embedded::list_muestras());
  return words;
}

const ListWords& procedure_materials() {
  static const ListWords words(embedded::list_materiales_de_procedimiento());
  return words;
}

const ListWords& image_projections() {
  static const ListWords words(embedded::list_proyecciones_de_imagen());
  return words;
}

const ListWords& finding_positions() {
  static const ListWords words(embedded::list_posiciones_de_hallazgo());
  return words;
}

// The words of the medicine a test is done with or tests against, named at word i after an
// article, or 0. An everyday name (glucosa, sodio) or a germ is such a substance only after
// "a" (tolerancia a la glucosa); after "con" it is a result (uroanálisis con glucosa).
std::size_t test_agent_words(const TermIndex& index, const ReviewText& text, std::size_t i,
                             bool everyday_too) {
  std::size_t first = i;
  if (first + 1 < text.size() && text.adjacent(first + 1) &&
      (text.folded(first) == "la" || text.folded(first) == "el")) {
    ++first;
  }
  const std::size_t n = listed_term_words(index, text, first, {TermKind::kMedicamento});
  if (n == 0) return 0;
  TermKey key;
  for (std::size_t k = first; k < first + n; ++k) key.push_word(text.folded(k));
  if (!everyday_too && (index.everyday_medicines.find(key) != nullptr ||
                        index.measured_medicines.find(key) != nullptr)) {
    return 0;
  }
  return first + n - i;
}

bool is_type_number(std::string_view word) {
  if (word.empty() || word.size() > 4) return false;
  const bool digits =
      std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool roman = std::all_of(word.begin(), word.end(),
                                 [](char c) { return c == 'i' || c == 'v' || c == 'x'; });
  return digits || roman;
}

// The end of the body parts listed after an exam's first one (tórax, abdomen y pelvis), or
// `i` when no "y" closes such a list.
std::size_t listed_parts_end(const TermIndex& index, const ReviewText& text, std::size_t i) {
  std::size_t next = i;
  while (next < text.size() && text.clause_stop_between(next) &&
         !text.sentence_stop_between(next)) {
    const std::size_t part = listed_term_words(index, text, next, {TermKind::kAnatomia});
    if (part == 0) return i;
    next += part;
  }
  const bool joined = next + 1 < text.size() && text.adjacent(next) && text.adjacent(next + 1) &&
                      (text.folded(next) == "y" || text.folded(next) == "e");
  if (!joined) return i;
  const std::size_t last = listed_term_words(index, text, next + 1, {TermKind::kAnatomia});
  return last > 0 ? next + 1 + last : i;
}

// litiásica, idiopática, hipercápnica, lúpica: an adjective stressed on the third syllable
// from the end and ending in -ico names a kind of the disease before it
bool is_kind_adjective(const ReviewWord& word) {
  const std::string& folded = word.folded;
  const std::string_view stem = folded.ends_with('s')
                                    ? std::string_view(folded).substr(0, folded.size() - 1)
                                    : std::string_view(folded);
  if (stem.size() < 6 || !(stem.ends_with("ico") || stem.ends_with("ica"))) return false;
  if (disease_states().contains(folded)) return false;
  // the accent it must carry is the only byte the folded form loses
  return word.written.size() > folded.size();
}

// toxoplasma IgG, dengue IgM: the class of antibody a serology measures
constexpr auto kAntibodyClasses =
    sorted_words(std::to_array<std::string_view>({"iga", "igd", "ige", "igg", "igm"}));
static_assert(all_distinct(kAntibodyClasses));
constexpr WordSet ANTIBODY_CLASSES{kAntibodyClasses};

// What a report says of an exam or of when it was done, which is no part of its name
// (espirometría normal, ecografía inicial, biopsia sugestiva de linfoma).
constexpr auto kExamReportWords = sorted_words(std::to_array<std::string_view>(
    {"normal",      "normales",      "anormal",       "anormales",  "inicial",    "final",
     "actual",      "anual",         "mensual",       "semanal",    "habitual",   "usual",
     "igual",       "positivo",      "positiva",      "negativo",   "negativa",   "sugestivo",
     "sugestiva",   "reactivo",      "reactiva",      "patologico", "patologica", "comparativo",
     "comparativa", "confirmatorio", "confirmatoria", "diario",     "diaria"}));
static_assert(all_distinct(kExamReportWords));
constexpr WordSet EXAM_REPORT_WORDS{kExamReportWords};

// The medicines that are antibodies and are named by what they act against.
constexpr auto kAntibodyMedicines = sorted_words(std::to_array<std::string_view>(
    {"inmunoglobulina", "inmunoglobulinas", "gammaglobulina", "suero", "antitoxina"}));
static_assert(all_distinct(kAntibodyMedicines));
constexpr WordSet ANTIBODY_MEDICINES{kAntibodyMedicines};

// G, A: one capital letter that names a medicine's kind
bool is_kind_letter(std::string_view written) {
  return written.size() == 1 && written[0] >= 'A' && written[0] <= 'Z';
}

enum class Gender { kEither, kMasculine, kFeminine };

// The gender of an exam's or procedure's head noun, by its ending (folded): radiografía,
// biopsia, punción and paracentesis are feminine; electrocardiograma and cultivo masculine.
Gender gender_of(std::string_view noun) {
  if (noun.ends_with("ma") || noun.ends_with('o')) return Gender::kMasculine;
  if (noun.ends_with('a') || noun.ends_with("ion") || noun.ends_with("sis")) {
    return Gender::kFeminine;
  }
  return Gender::kEither;
}

// tonal, capilar, subaracnoidea, evacuatoria, segmentaria, transtorácico: an adjective by its
// ending that agrees with the head of an exam or a procedure; the first part of a compound keeps
// its -o (psicoterapia cognitivo conductual).
bool is_exam_adjective(const ReviewText& text, std::size_t head, std::size_t i) {
  const std::string& folded = text.folded(i);
  // electrolitos séricos, gases arteriales: the plural agrees with a plural head
  const bool plural = folded.ends_with('s') && text.folded(head).ends_with('s');
  const std::string_view word =
      plural ? std::string_view(folded).substr(0, folded.size() - 1) : std::string_view(folded);
  if (word.size() < 5 || EXAM_REPORT_WORDS.contains(word) || EXAM_REPORT_WORDS.contains(folded) ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }) ||
      starts_with_upper_case(text.word(i).written)) {
    return false;
  }
  if (word.ends_with("al") || word.ends_with("lar") || word.ends_with("ale") ||
      word.ends_with("lare")) {
    return true;
  }
  const char vowel = word.back();
  const std::string_view stem = word.substr(0, word.size() - 1);
  if ((vowel != 'a' && vowel != 'o') ||
      !(stem.ends_with("ic") || stem.ends_with("iv") || stem.ends_with("e") ||
        stem.ends_with("os") || stem.ends_with("ori") || stem.ends_with("ari"))) {
    return false;
  }
  std::string_view head_noun = text.folded(head);
  if (plural) head_noun.remove_suffix(1);
  const Gender gender = gender_of(head_noun);
  if (gender == Gender::kEither || (gender == Gender::kFeminine) == (vowel == 'a')) return true;
  return vowel == 'o' && i + 1 < text.size() && text.adjacent(i + 1) &&
         is_exam_adjective(text, head, i + 1);
}

// What a report says of a disease or a symptom, which is no part of its name: its activity or
// course in this patient (artritis reumatoide activa, disnea progresiva), how often it comes
// back (cefalea habitual), how it is felt (nódulo doloroso, pápulas pruriginosas) or where it
// stands among others (diagnóstico principal).
constexpr auto kDiseaseReportWords = sorted_words(std::to_array<std::string_view>(
    {"normal",        "normales",      "actual",      "actuales",    "inicial",
     "final",         "habitual",      "habituales",  "usual",       "igual",
     "anual",         "mensual",       "semanal",     "diario",      "diaria",
     "ocasional",     "ocasionales",   "principal",   "similar",     "regular",
     "controlar",     "activo",        "activa",      "activos",     "activas",
     "inactivo",      "inactiva",      "progresivo",  "progresiva",  "progresivos",
     "progresivas",   "positivo",      "positiva",    "negativo",    "negativa",
     "positivos",     "positivas",     "negativos",   "negativas",   "sugestivo",
     "sugestiva",     "masivo",        "masiva",      "excesivo",    "excesiva",
     "significativo", "significativa", "definitivo",  "definitiva",  "doloroso",
     "dolorosa",      "dolorosos",     "dolorosas",   "pruriginoso", "pruriginosa",
     "pruriginosos",  "pruriginosas",  "numeroso",    "numerosa",    "numerosos",
     "numerosas",     "necesario",     "necesaria",   "pasivo",      "pasiva",
     "inspiratorio",  "inspiratoria",  "espiratorio", "espiratoria"}));
static_assert(all_distinct(kDiseaseReportWords));
constexpr WordSet DISEASE_REPORT_WORDS{kDiseaseReportWords};

// The gender of a disease's head noun, by its ending (folded), singular or plural: neumonía,
// otitis, infección and lesiones are feminine; trastorno, exantema and sangrado masculine.
Gender disease_gender_of(std::string_view noun) {
  if (noun.ends_with("itis") || noun.ends_with("sis") || noun.ends_with("ion") ||
      noun.ends_with("iones")) {
    return Gender::kFeminine;
  }
  if (noun.ends_with('s')) noun.remove_suffix(1);
  return gender_of(noun);
}

// espontánea, maculopapular, anormal, obstructiva, infecciosa, respiratoria, urinaria: an
// adjective by its ending that agrees with a disease's head and tells which disease it is. A
// felt symptom takes only those in -al and -ar (sangrado uterino anormal): what else follows
// it is how it is felt (dolor torácico opresivo), and its complements have a list of their own.
bool is_disease_adjective(const ReviewText& text, std::size_t head, std::size_t i) {
  const std::string& word = text.folded(i);
  if (word.size() < 5 || DISEASE_REPORT_WORDS.contains(word) || disease_states().contains(word) ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }) ||
      starts_with_upper_case(text.word(i).written)) {
    return false;
  }
  if (word.ends_with("al") || word.ends_with("ales") || word.ends_with("lar") ||
      word.ends_with("lares")) {
    return true;
  }
  if (is_felt_symptom(text.folded(head))) return false;
  // juvenil, infantil, senil, febril: the age or the fever it comes with; inmune, autoinmune:
  // what causes it
  if (is_onset_adjective(word) || word.ends_with("inmune")) return true;
  // autista, narcisista: the kind of a disorder
  if (word.size() >= 7 && word.ends_with("ista")) return true;
  std::string_view stem = word;
  if (stem.ends_with('s')) stem.remove_suffix(1);
  const char vowel = stem.back();
  stem.remove_suffix(1);
  if (vowel != 'a' && vowel != 'o') return false;
  // espontánea, óseo, regmatógeno, psicógena: the accent the folded form loses
  const bool accented_eo =
      (stem.ends_with('e') || stem.ends_with("gen")) && text.word(i).written.size() > word.size();
  if (!accented_eo && !stem.ends_with("iv") && !stem.ends_with("os") && !stem.ends_with("ori") &&
      !stem.ends_with("ari")) {
    return false;
  }
  const Gender gender = disease_gender_of(text.folded(head));
  return gender == Gender::kEither || (gender == Gender::kFeminine) == (vowel == 'a');
}

// Whether words (first, end) name an exam's part: "de" or "del" is among them.
bool names_part(const ReviewText& text, std::size_t first, std::size_t end) {
  for (std::size_t k = first + 1; k < end; ++k) {
    if (text.folded(k) == "de" || text.folded(k) == "del") return true;
  }
  return false;
}

// The words "de 24 horas" or "en 24 horas" at word i after a sample (orina de 24 horas), or 0.
std::size_t collection_time_words(const ReviewText& text, std::size_t i) {
  if (i + 2 >= text.size() || !text.adjacent(i) || !text.adjacent(i + 1) || !text.adjacent(i + 2) ||
      (text.folded(i) != "de" && text.folded(i) != "en") || text.folded(i + 2) != "horas") {
    return 0;
  }
  const std::string& hours = text.folded(i + 1);
  return std::all_of(hours.begin(), hours.end(), base::is_ascii_digit) ? 3 : 0;
}

// The end of a position an image is taken in, introduced at word i by "con", "sin", "en",
// "en posición de" or "posición" (con carga, en bipedestación, en posición de rana), or i.
std::size_t introduced_position_end(const ReviewText& text, std::size_t i) {
  if (i + 1 >= text.size() || !text.adjacent(i + 1)) return i;
  const std::string& word = text.folded(i);
  if (word != "con" && word != "sin" && word != "en" && word != "posicion") return i;
  std::size_t position = i + 1;
  if (word == "en" && position + 2 < text.size() && text.folded(position) == "posicion" &&
      text.folded(position + 1) == "de" && text.adjacent(position + 1) &&
      text.adjacent(position + 2)) {
    position += 2;
  }
  return image_projections().contains(text.folded(position)) ? position + 1 : i;
}

// Whether a procedure headed by `head` (folded) takes a material whose list mark names the
// only heads that take it (a reduction takes its fixation), or the ending of those heads after
// a hyphen (-scopia), or any head for an unmarked one.
bool takes_material(std::string_view heads, std::string_view head) {
  if (heads.empty()) return true;
  std::size_t start = 0;
  while (start < heads.size()) {
    const std::size_t space = std::min(heads.find(' ', start), heads.size());
    const std::string named = strip_accents(heads.substr(start, space - start));
    if (named == head) return true;
    if (named.starts_with('-') && head.size() > named.size() &&
        head.ends_with(std::string_view(named).substr(1))) {
      return true;
    }
    start = space + 1;
  }
  return false;
}

// abierta, laparoscópica, transuretral, percutánea: an adjective agreeing with "vía"
bool is_approach(std::string_view folded) {
  return folded.size() >= 5 && !EXAM_REPORT_WORDS.contains(folded) &&
         std::all_of(folded.begin(), folded.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
         (folded.ends_with('a') || folded.ends_with("al"));
}

// Staphylococcus aureus resistente a meticilina, meticilino resistente, productora de BLEE:
// what the germ resists or makes, part of its name; the medicine is no medicine given.
std::size_t germ_resistance_words(const ReviewText& text, std::size_t i) {
  const auto joined = [&](std::size_t w) { return w < text.size() && text.adjacent(w); };
  if (!joined(i) || !joined(i + 1)) return 0;
  const std::string& word = text.folded(i);
  const std::string& next = text.folded(i + 1);
  if (word.ends_with("ino") && (next == "resistente" || next == "sensible")) return 2;
  // resistente a meticilina, resistente a carbapenémicos: a medicine or a class of them
  if ((word == "resistente" || word == "sensible") && (next == "a" || next == "al") &&
      joined(i + 2)) {
    const std::string& medicine = text.folded(i + 2);
    const bool named =
        medicine.size() >= 5 && !starts_with_upper_case(text.word(i + 2).written) &&
        std::all_of(medicine.begin(), medicine.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return named ? 3 : 0;
  }
  if ((word == "productora" || word == "productor") && next == "de" && joined(i + 2) &&
      is_capital_abbreviation(text.word(i + 2).written)) {
    return 3;
  }
  return 0;
}

}  // namespace

std::size_t hormone_chain_words(const ReviewText& text, std::size_t i) {
  if (i + 1 >= text.size() || !text.adjacent(i) || !text.adjacent(i + 1)) return 0;
  const std::string& head = text.folded(i);
  const std::string& chain = text.folded(i + 1);
  return (head == "fraccion" || head == "subunidad") && (chain == "alfa" || chain == "beta") ? 2
                                                                                             : 0;
}

std::size_t qualifier_words(const TermIndex& index, const ReviewText& text, std::size_t first,
                            std::size_t end, TermKind kind) {
  if (kind == TermKind::kMedicamento) {
    std::size_t i = end;
    // penicilina G benzatínica, toxina botulínica tipo A: the letter of its kind
    if (i + 1 < text.size() && text.adjacent(i) && text.folded(i) == "tipo" &&
        text.adjacent(i + 1) && is_kind_letter(text.word(i + 1).written)) {
      i += 2;
    } else if (i < text.size() && text.adjacent(i) && is_kind_letter(text.word(i).written)) {
      ++i;
    }
    // insulina humana, diclofenaco sódico, insulina NPH, Tegretol retard: its origin, salt,
    // preparation or release
    while (i < text.size() && text.adjacent(i) &&
           (biologic_origins().contains(text.folded(i)) ||
            medicine_forms().contains(text.folded(i)))) {
      ++i;
    }
    // inmunoglobulina anti-D, inmunoglobulina humana antitetánica: what an antibody acts
    // against
    if (i < text.size() && text.adjacent(i) && ANTIBODY_MEDICINES.contains(text.folded(first)) &&
        text.folded(i).size() > 5 && text.folded(i).starts_with("anti")) {
      ++i;
    }
    return i - end;
  }
  if (kind != TermKind::kEnfermedad && kind != TermKind::kExamen &&
      kind != TermKind::kProcedimiento) {
    return 0;
  }
  const bool exam = kind != TermKind::kEnfermedad;
  std::size_t i = end;
  // an exam listed with the part it ends on (TAC de tórax, abdomen y pelvis)
  if (exam && end > 0 && listed_term_words(index, text, end - 1, {TermKind::kAnatomia}) == 1) {
    i = listed_parts_end(index, text, end);
  }
  // antiestreptolisinas O, proteína S: the antigen or the factor a test measures, by its letter
  if (kind == TermKind::kExamen && i == end && i < text.size() && text.adjacent(i) &&
      is_kind_letter(text.word(i).written)) {
    ++i;
  }
  while (i < text.size() && text.adjacent(i)) {
    const std::string& word = text.folded(i);
    // enfermedad renal crónica secundaria a...: the cause is another term
    if ((word == "secundaria" || word == "secundario") && i + 1 < text.size() &&
        text.adjacent(i + 1) && text.folded(i + 1) == "a") {
      break;
    }
    // cortisol libre urinario en 24 horas: the sample said by its adjective, and the time it
    // is collected over
    if (exam && !sample_of_adjective(word).empty()) {
      i += 1 + collection_time_words(text, i + 1);
      continue;
    }
    // a side or a position belongs to an exam's name (ecografía de rodilla derecha), not to
    // a finding's (litiasis ureteral distal)
    const bool place = LATERALITY_WORDS.contains(word) || finding_positions().contains(word);
    // cortisol posterior a dexametasona, dolor inferior a 3 días: when or how much, no place
    if (place && i + 1 < text.size() && text.adjacent(i + 1) && text.folded(i + 1) == "a") break;
    const bool site = !qualifiers().contains(word) && is_anatomy_modifier(index, word, false);
    // cortisol sérico posterior a dexametasona, dolor anterior al esfuerzo: before "a" it says
    // when, not where
    if (site && i + 1 < text.size() && text.adjacent(i + 1) &&
        (text.folded(i + 1) == "a" || text.folded(i + 1) == "al")) {
      break;
    }
    if (site && !exam && names_site(index, text, first, i)) break;
    if (qualifiers().contains(word) || (site && (exam || !place)) ||
        (!exam &&
         (is_kind_adjective(text.word(i)) || (!place && is_disease_adjective(text, first, i)))) ||
        (exam && (is_exam_adjective(text, first, i) || ANTIBODY_CLASSES.contains(word)))) {
      ++i;
      continue;
    }
    // pancreatitis no alcohólica, esteatohepatitis no alcohólica: the kind it is not
    if (!exam && word == "no" && i + 1 < text.size() && text.adjacent(i + 1) &&
        (qualifiers().contains(text.folded(i + 1)) || is_kind_adjective(text.word(i + 1)))) {
      i += 2;
      continue;
    }
    // neumonía por aspiración, migraña con aura, otitis media con efusión: the cause or the
    // companion a classified name joins
    if (!exam && (word == "por" || word == "con" || word == "sin") && i + 1 < text.size() &&
        text.adjacent(i + 1) && disease_complements().contains(text.folded(i + 1))) {
      i += 2;
      continue;
    }
    if (!exam && (word == "por" || word == "de")) {
      // neumonía por Streptococcus pneumoniae, infección por VIH: the germ that causes it
      if (const std::size_t germ = word == "por" ? organism_words(text, i + 1) : 0; germ > 0) {
        i += 1 + germ;
        i += germ_resistance_words(text, i);
        continue;
      }
      // tiroiditis de Hashimoto, carcinoma de células escamosas: the person it is named
      // after, the cells a tumour is made of
      if (const std::size_t named = eponym_words(text, i) + cell_type_words(text, i); named > 0) {
        i += named;
        continue;
      }
    }
    // carcinoma epidermoide, tumor neuroendocrino, carcinoma lobulillar infiltrante
    if (!exam && is_tumour_head(text.folded(first)) && is_histology_adjective(text.word(i))) {
      ++i;
      continue;
    }
    // neumonía asociada a ventilación mecánica, diarrea asociada a antibióticos: the care it
    // comes from
    if (!exam && (word == "asociada" || word == "asociado") && i + 2 < text.size() &&
        text.adjacent(i + 1) && text.adjacent(i + 2) &&
        (text.folded(i + 1) == "a" || text.folded(i + 1) == "al")) {
      if (const std::size_t care = listed_term_words(
              index, text, i + 2,
              {TermKind::kProcedimiento, TermKind::kExamen, TermKind::kMedicamento});
          care > 0) {
        i += 2 + care;
        continue;
      }
    }
    // adenoma hipofisario productor de prolactina: the hormone a tumour makes
    if (!exam && is_tumour_head(text.folded(first)) &&
        (word == "productor" || word == "productora" || word == "secretor" ||
         word == "secretora") &&
        i + 2 < text.size() && text.adjacent(i + 1) && text.adjacent(i + 2) &&
        text.folded(i + 1) == "de") {
      if (const std::size_t hormone =
              listed_term_words(index, text, i + 2, {TermKind::kExamen, TermKind::kMedicamento});
          hormone > 0) {
        i += 2 + hormone;
        continue;
      }
    }
    // quemadura de segundo grado, carcinoma in situ
    if (const std::size_t phrase = exam ? 0 : classifying_phrase_words(text, i); phrase > 0) {
      i += phrase;
      continue;
    }
    // trastorno afectivo bipolar tipo I
    if (word == "tipo" && i + 1 < text.size() && text.adjacent(i + 1) &&
        is_type_number(text.folded(i + 1))) {
      i += 2;
      continue;
    }
    // radiografía de abdomen de pie y acostado: once the exam has its part, "de pie" is the
    // position it is taken in
    if (exam && word == "de" && i + 1 < text.size() && text.adjacent(i + 1) &&
        text.folded(i + 1) == "pie" && names_part(text, first, i)) {
      i += 2;
      continue;
    }
    // radiografía de muñeca, TAC de tórax, abdomen y pelvis: the exam of a body part;
    // citoquímico de líquido ascítico: of a sample the exam lists name too
    if (exam && (word == "de" || word == "del") && i + 1 < text.size() && text.adjacent(i + 1)) {
      if (const std::size_t part =
              listed_term_words(index, text, i + 1, {TermKind::kAnatomia, TermKind::kExamen});
          part > 0) {
        i = listed_parts_end(index, text, i + 1 + part);
        continue;
      }
      // baciloscopia de esputo: the sample it takes
      if (samples().contains(text.folded(i + 1))) {
        i += 2 + collection_time_words(text, i + 2);
        continue;
      }
    }
    // insulina en ayunas, cortisol en ayunas: the state it is measured in
    if (exam && word == "en" && i + 1 < text.size() && text.adjacent(i + 1) &&
        text.folded(i + 1) == "ayunas") {
      i += 2;
      continue;
    }
    // citometría de flujo en sangre periférica: the sample it is measured in (a body part
    // after "en" is where a finding is, agudeza visual en ojo izquierdo); proteínas en orina de
    // 24 horas: and the time it is collected over
    if (exam && word == "en" && i + 1 < text.size() && text.adjacent(i + 1) &&
        samples().contains(text.folded(i + 1))) {
      i += 2 + collection_time_words(text, i + 2);
      continue;
    }
    // gonadotropina coriónica humana fracción beta: the chain of the hormone it measures
    if (exam && biologic_origins().contains(word) && hormone_chain_words(text, i + 1) > 0) {
      i += 3;
      continue;
    }
    if (exam && hormone_chain_words(text, i) > 0) {
      i += 2;
      continue;
    }
    // radiografía de tórax posteroanterior y lateral: the projections it is taken in
    if (exam && image_projections().contains(word) && image_projections().mark(word).empty()) {
      ++i;
      continue;
    }
    // radiografía de rodillas con carga, en bipedestación, en posición de rana: once the exam
    // has its part, the position after the word that introduces it
    if (const std::size_t position =
            exam && names_part(text, first, i) ? introduced_position_end(text, i) : i;
        position > i) {
      i = position;
      continue;
    }
    if (exam && i > end && (word == "y" || word == "e") && i + 1 < text.size() &&
        text.adjacent(i + 1) &&
        (image_projections().contains(text.folded(i - 1)) ||
         (text.folded(i - 1) == "pie" && text.folded(i - 2) == "de")) &&
        image_projections().contains(text.folded(i + 1))) {
      i += 2;
      continue;
    }
    // radiografía de pelvis AP y en posición de rana
    if (exam && i > end && word == "y" && image_projections().contains(text.folded(i - 1))) {
      if (const std::size_t position = introduced_position_end(text, i + 1); position > i + 1) {
        i = position;
        continue;
      }
    }
    // herniorrafia inguinal con malla, rafia con parche de epiplón, tomografía sin contraste,
    // tomografía con y sin contraste, biopsia por sacabocado: what it is done with
    if (exam &&
        (word == "con" || word == "sin" || (word == "por" && kind == TermKind::kProcedimiento))) {
      const std::size_t with = word == "con" && i + 3 < text.size() && text.adjacent(i + 1) &&
                                       text.adjacent(i + 2) && text.folded(i + 1) == "y" &&
                                       text.folded(i + 2) == "sin"
                                   ? i + 3
                                   : i + 1;
      if (with < text.size() && text.adjacent(with) &&
          procedure_materials().contains(text.folded(with)) &&
          takes_material(procedure_materials().mark(text.folded(with)), text.folded(first)) &&
          (kind == TermKind::kProcedimiento || text.folded(with) == "contraste")) {
        i = with + 1;
        continue;
      }
    }
    // apendicectomía abierta, reducción cerrada: the approach said alone
    if (kind == TermKind::kProcedimiento &&
        (word == "abierta" || word == "abierto" || word == "cerrada" || word == "cerrado")) {
      ++i;
      continue;
    }
    if (kind == TermKind::kProcedimiento && i + 1 < text.size() && text.adjacent(i + 1)) {
      const std::string& next = text.folded(i + 1);
      // colecistectomía vía laparoscópica, apendicectomía vía abierta: its approach
      if (word == "via" && is_approach(next)) {
        i += 2;
        continue;
      }
      // drenaje de absceso guiado por ecografía: the exam that guides it
      if ((word == "guiado" || word == "guiada" || word == "guiados" || word == "guiadas") &&
          next == "por" && i + 2 < text.size() && text.adjacent(i + 2)) {
        if (const std::size_t guide = listed_term_words(index, text, i + 2, {TermKind::kExamen});
            guide > 0) {
          i += 2 + guide;
          continue;
        }
      }
      // herniorrafia inguinal con técnica de Lichtenstein: the technique named after a person
      if (word == "con" && next == "tecnica" && i + 3 < text.size() && text.adjacent(i + 2) &&
          text.adjacent(i + 3) && text.folded(i + 2) == "de" &&
          starts_with_upper_case(text.word(i + 3).written)) {
        i += 4;
        while (i < text.size() && text.adjacent(i) &&
               starts_with_upper_case(text.word(i).written)) {
          ++i;
        }
        continue;
      }
      // colecistectomía por vía laparoscópica
      if (word == "por" && next == "via" && i + 2 < text.size() && text.adjacent(i + 2) &&
          is_approach(text.folded(i + 2))) {
        i += 3;
        continue;
      }
      // colecistectomía por laparoscopia: the procedure it is done by
      if (word == "por") {
        if (const std::size_t by =
                listed_term_words(index, text, i + 1, {TermKind::kProcedimiento});
            by > 0) {
          i += 1 + by;
          continue;
        }
      }
    }
    // ecocardiograma con dobutamina, prueba de supresión con dexametasona: the medicine a test
    // is done with; prueba de tolerancia a la glucosa, prueba de hipersensibilidad a la
    // penicilina: the substance it tests the body against. A medicine's own level (acetaminofén
    // con codeína 325/30) is no such test.
    if (kind == TermKind::kExamen && (word == "con" || word == "a") && i + 1 < text.size() &&
        text.adjacent(i + 1) &&
        listed_term_words(index, text, first, {TermKind::kMedicamento}) == 0) {
      if (const std::size_t agent = test_agent_words(index, text, i + 1, word == "a"); agent > 0) {
        i += 1 + agent;
        continue;
      }
    }
    // serología para hepatitis B, PCR para dengue: the test of an infection or a substance
    if (exam && word == "para" && i + 1 < text.size() && text.adjacent(i + 1)) {
      if (const std::size_t sought =
              listed_term_words(index, text, i + 1,
                                {TermKind::kEnfermedad, TermKind::kMedicamento, TermKind::kExamen});
          sought > 0) {
        i += 1 + sought;
        continue;
      }
    }
    break;
  }
  return i - end;
}

std::size_t listed_term_words(const TermIndex& index, const ReviewText& text, std::size_t i,
                              std::initializer_list<TermKind> kinds) {
  TermKey key;
  std::size_t found = 0;
  for (std::size_t n = 1; n <= 3 && i + n <= text.size(); ++n) {
    if (n > 1 && !text.adjacent(i + n - 1)) break;
    key.push_word(text.folded(i + n - 1));
    const TermKind* kind = index.terms.find(key);
    if (kind != nullptr && std::find(kinds.begin(), kinds.end(), *kind) != kinds.end()) {
      found = n;
    }
  }
  return found;
}

bool names_site(const TermIndex& index, const ReviewText& text, std::size_t first,
                std::size_t end) {
  for (std::size_t k = first + 1; k < end; ++k) {
    if (is_anatomy_modifier(index, text.folded(k), false)) return true;
  }
  return false;
}

bool join_as_term(const TermIndex& index, const ReviewText& text,
                  std::vector<TermCandidate>& candidates, std::size_t first, std::size_t end,
                  TermKind kind) {
  end += qualifier_words(index, text, first, end, kind);
  // the candidates are in word order, none inside another: those that overlap the words are
  // one run, from the one before the first word if it reaches into them
  auto lo = std::partition_point(candidates.begin(), candidates.end(),
                                 [&](const TermCandidate& c) { return c.first_word < first; });
  if (lo != candidates.begin() && std::prev(lo)->first_word + std::prev(lo)->word_count > first) {
    --lo;
  }
  const auto hi = std::partition_point(lo, candidates.end(),
                                       [&](const TermCandidate& c) { return c.first_word < end; });
  if (std::any_of(lo, hi, [&](const TermCandidate& c) {
        return (c.first_word < first || c.first_word + c.word_count > end) &&
               c.kind != TermKind::kAnatomia;
      })) {
    return false;
  }
  const auto at = candidates.erase(lo, hi);
  candidates.insert(at, span_candidate(text, first, end, kind));
  return true;
}

}  // namespace talmora::text
