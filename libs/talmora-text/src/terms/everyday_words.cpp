#include "talmora/text/terms/everyday_words.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "../pipeline/list_words.hpp"
#include "talmora/text/terms/word_set.hpp"

namespace talmora::embedded {
std::string_view list_pedidos_de_examen();
std::string_view list_muestras();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

// Words before the name that prescribe or give a medicine in a clinical note.
constexpr auto kPrescribingVerbs = sorted_words(std::to_array<std::string_view>(
    {"formula",    "formulo",     "formular",     "formulan",     "formulado",  "formulada",
     "formulamos", "prescribe",   "prescribo",    "prescribio",   "prescribir", "prescrito",
     "prescrita",  "receta",      "receto",       "recetar",      "recetado",   "recetada",
     "inicia",     "iniciar",     "iniciamos",    "iniciado",     "iniciada",   "reinicia",
     "indica",     "indico",      "indicar",      "indicado",     "indicada",   "administra",
     "administro", "administrar", "administrado", "administrada", "aplica",     "aplico",
     "aplicar",    "aplicado",    "aplicada",     "suspende",     "suspendio",  "suspender",
     "suspendido", "suspendida",  "continua",     "continuar",    "ajusta",     "ajustar",
     "ajusto",     "repone",      "reponer",      "repuso",       "suplementa", "suplementar",
     "adiciona",   "adicionar",   "agrega",       "agregar",      "añade",      "añadir",
     "recibe",     "recibio",     "recibir",      "recibiendo",   "usa",        "usar",
     "usando",     "egresa",      "da",           "dar",          "cambia",     "cambiar",
     "rota",       "rotar"}));
static_assert(all_distinct(kPrescribingVerbs));
constexpr WordSet PRESCRIBING_VERBS{kPrescribingVerbs};

// Dosage forms, units and dose words.
constexpr auto kDoseWords = sorted_words(std::to_array<std::string_view>(
    {"tableta",     "tabletas",     "tab",       "comprimido", "comprimidos",  "capsula",
     "capsulas",    "cap",          "ampolla",   "ampollas",   "ampolleta",    "ampolletas",
     "amp",         "vial",         "viales",    "frasco",     "jarabe",       "suspension",
     "solucion",    "gotas",        "crema",     "gel",        "unguento",     "pomada",
     "locion",      "spray",        "inhalador", "inhalacion", "inhalaciones", "puff",
     "puffs",       "sobres",       "parche",    "parches",    "ovulo",        "ovulos",
     "supositorio", "supositorios", "inyeccion", "inyectable", "dosis",        "mg",
     "g",           "mcg",          "ug",        "µg",         "ml",           "ui",
     "unidades",    "meq"}));
static_assert(all_distinct(kDoseWords));
constexpr WordSet DOSE_WORDS{kDoseWords};

// Routes of administration written after the name.
constexpr auto kRouteWords = sorted_words(std::to_array<std::string_view>(
    {"via", "vo", "iv", "im", "sc", "oral", "intravenoso", "intravenosa", "endovenoso",
     "endovenosa", "intramuscular", "subcutaneo", "subcutanea", "sublingual", "topico", "topica"}));
static_assert(all_distinct(kRouteWords));
constexpr WordSet ROUTE_WORDS{kRouteWords};

// Nouns after which "de" or "con" names what is given (tratamiento con Meta).
constexpr auto kTreatmentNouns = sorted_words(
    std::to_array<std::string_view>({"tratamiento", "suplemento", "suplementos", "suplencia",
                                     "reposicion", "terapia", "lev", "bolo", "bolos", "manejo"}));
static_assert(all_distinct(kTreatmentNouns));
constexpr WordSet TREATMENT_NOUNS{kTreatmentNouns};

// A prescribing verb at most this many words before the name.
constexpr std::size_t kVerbReach = 4;

bool begins_with_ascii_digit(std::string_view word) {
  return !word.empty() && word.front() >= '0' && word.front() <= '9';
}

bool dose_follows(const ReviewText& text, std::size_t end) {
  if (end >= text.size() || text.clause_stop_between(end)) return false;
  const std::string& next = text.folded(end);
  if (begins_with_ascii_digit(next) || DOSE_WORDS.contains(next) || ROUTE_WORDS.contains(next)) {
    return true;
  }
  // potasio por vía oral, hierro cada 12 horas
  if (end + 1 >= text.size() || text.clause_stop_between(end + 1)) return false;
  const std::string& then = text.folded(end + 1);
  // solución salina al 0,9 %
  return (next == "por" && then == "via") ||
         ((next == "cada" || next == "al") && begins_with_ascii_digit(then));
}

bool dose_before(const ReviewText& text, std::size_t first) {
  if (first < 2 || text.clause_stop_between(first) || text.clause_stop_between(first - 1)) {
    return false;
  }
  const std::string& joint = text.folded(first - 1);
  if (joint != "de" && joint != "con") return false;
  const std::string& head = text.folded(first - 2);
  return DOSE_WORDS.contains(head) || TREATMENT_NOUNS.contains(head);
}

bool prescribed_before(const ReviewText& text, std::size_t first) {
  for (std::size_t i = first, step = 0; i > 0 && step < kVerbReach; --i, ++step) {
    if (text.sentence_stop_between(i)) return false;
    if (PRESCRIBING_VERBS.contains(text.folded(i - 1))) return true;
  }
  return false;
}

// The word before "rabia" that makes it anger: me da rabia, qué rabia, mucha rabia.
constexpr auto kAngerWords = sorted_words(std::to_array<std::string_view>(
    {"da",     "dan",    "dio",    "daba",   "daban", "dieron", "dara",
     "que",    "mucha",  "tanta",  "cuanta", "pura",  "siento", "senti",
     "sintio", "siente", "sentia", "sentir", "mi",    "tu",     "su"}));
static_assert(all_distinct(kAngerWords));
constexpr WordSet ANGER_WORDS{kAngerWords};

// Words before "de" that name a measured value (niveles de litio).
constexpr auto kLabHeads = sorted_words(std::to_array<std::string_view>(
    {"nivel", "niveles", "valor", "valores", "control", "medicion", "reporte", "resultado"}));
static_assert(all_distinct(kLabHeads));
constexpr WordSet LAB_HEADS{kLabHeads};

// Of those, the heads that name a measured level whatever name follows (niveles de ácido
// valproico); a control or a report may be of a treatment (control de sodio).
constexpr auto kLevelHeads = sorted_words(
    std::to_array<std::string_view>({"nivel", "niveles", "valor", "valores", "medicion"}));
static_assert(all_distinct(kLevelHeads));
constexpr WordSet LEVEL_HEADS{kLevelHeads};

// Words after the name that make it a measured value (litio sérico).
constexpr auto kLabTails = sorted_words(
    std::to_array<std::string_view>({"serico", "serica", "sericos", "sericas", "plasmatico",
                                     "plasmatica", "urinario", "urinaria"}));
static_assert(all_distinct(kLabTails));
constexpr WordSet LAB_TAILS{kLabTails};

bool lab_tail_after(const ReviewText& text, std::size_t end) {
  return end < text.size() && !text.clause_stop_between(end) &&
         LAB_TAILS.contains(text.folded(end));
}

// Results that only a measured substance has after its name (cocaína positiva, etanol
// negativo); a medicine given is never so.
constexpr auto kSubstanceResults = sorted_words(std::to_array<std::string_view>(
    {"positivo", "positiva", "positivos", "positivas", "negativo", "negativa", "negativos",
     "negativas", "detectado", "detectada", "indetectable"}));
static_assert(all_distinct(kSubstanceResults));
constexpr WordSet SUBSTANCE_RESULTS{kSubstanceResults};

// The samples a substance is measured in (lists/muestras.txt): etanol en sangre.
const ListWords& measured_in_samples() {
  static const ListWords words(embedded::list_muestras());
  return words;
}

bool lab_head_before(const ReviewText& text, std::size_t first, const WordSet& heads) {
  if (first < 2 || text.clause_stop_between(first) || text.clause_stop_between(first - 1) ||
      text.folded(first - 1) != "de") {
    return false;
  }
  // niveles séricos de vancomicina: the sample between the head and its substance
  const std::size_t head = first >= 3 && !text.clause_stop_between(first - 2) &&
                                   LAB_TAILS.contains(text.folded(first - 2))
                               ? first - 3
                               : first - 2;
  return heads.contains(text.folded(head));
}

// Lab values that a note names without a number (se le sube el sodio): an exam by
// themselves.
constexpr auto kBareLabWords = sorted_words(std::to_array<std::string_view>(
    {"sodio", "potasio", "calcio", "magnesio", "fosforo", "cloro", "glucosa", "electrolitos"}));
static_assert(all_distinct(kBareLabWords));
constexpr WordSet BARE_LAB_WORDS{kBareLabWords};

// Diseases named by everyday words (una gota de agua, la cólera): a disease only after a
// word that reports one (crisis de gota, antecedente de cólera, paciente con gota).
constexpr auto kEverydayDiseases =
    sorted_words(std::to_array<std::string_view>({"gota", "colera"}));
static_assert(all_distinct(kEverydayDiseases));
constexpr WordSet EVERYDAY_DISEASES{kEverydayDiseases};

constexpr auto kDiseaseCues = sorted_words(std::to_array<std::string_view>(
    {"antecedente", "antecedentes", "diagnostico", "dx",        "impresion", "crisis",   "ataque",
     "ataques",     "cuadro",       "sospecha",    "caso",      "casos",     "paciente", "padece",
     "padecio",     "sufre",        "tiene",       "tuvo",      "presenta",  "presento", "refiere",
     "por",         "con",          "artritis",    "nefropatia"}));
static_assert(all_distinct(kDiseaseCues));
constexpr WordSet DISEASE_CUES{kDiseaseCues};

// Words of an electroencephalogram report, where hiperventilación is a manoeuvre.
constexpr auto kEegWords = sorted_words(std::to_array<std::string_view>(
    {"eeg", "electroencefalograma", "electroencefalografia", "electroencefalografico",
     "fotoestimulacion", "videotelemetria", "polisomnografia"}));
static_assert(all_distinct(kEegWords));
constexpr WordSet EEG_WORDS{kEegWords};

bool reported_disease(const ReviewText& text, std::size_t first) {
  std::size_t before = first;
  for (int step = 0; step < 2 && before > 0 && !text.sentence_stop_between(before); ++step) {
    const std::string& word = text.folded(--before);
    if (DISEASE_CUES.contains(word)) return true;
    if (word != "de") return false;
  }
  return false;
}

// Words that ask for a test before its name, and results that only a test has after it
// (lists/pedidos_de_examen.txt).
const ListWords& test_request_words() {
  static const ListWords words(embedded::list_pedidos_de_examen());
  return words;
}

bool in_eeg_report(const ReviewText& text) {
  return std::any_of(text.words().begin(), text.words().end(),
                     [](const ReviewWord& word) { return EEG_WORDS.contains(word.folded); });
}

}  // namespace

bool measured_in_sample_after(const ReviewText& text, std::size_t end) {
  return end + 1 < text.size() && text.adjacent(end) && text.adjacent(end + 1) &&
         text.folded(end) == "en" && measured_in_samples().contains(text.folded(end + 1));
}

std::size_t number_end(const ReviewText& text, std::size_t first) {
  std::size_t end = first + 1;
  // 1,2 and 0.5 are one number though the comma cuts them in two words
  while (end < text.size() && begins_with_ascii_digit(text.folded(end))) {
    const std::size_t gap_start = text.word(end - 1).end_char;
    const char32_t joint = text.char_at(gap_start);
    if ((joint != U',' && joint != U'.') || text.word(end).start_char != gap_start + 1) break;
    ++end;
  }
  return end;
}

std::optional<std::size_t> value_after(const ReviewText& text, std::size_t end) {
  std::size_t i = end;
  if (i < text.size() && text.folded(i) == "de" && !text.clause_stop_between(i)) ++i;
  if (i >= text.size() || text.sentence_stop_between(i) ||
      !begins_with_ascii_digit(text.word(i).written)) {
    return std::nullopt;
  }
  return i;
}

bool is_dose_value(const ReviewText& text, std::size_t value) {
  const std::size_t unit = number_end(text, value);
  if (unit >= text.size() || text.clause_stop_between(unit) ||
      !DOSE_WORDS.contains(text.folded(unit))) {
    return false;
  }
  // mg/dL and mEq/L are concentrations of a measured value; mg/kg and mg/m2 are doses by
  // weight or body surface
  const std::size_t slash = text.word(unit).end_char;
  if (text.char_at(slash) != U'/') return true;
  if (unit + 1 >= text.size() || text.word(unit + 1).start_char != slash + 1) return false;
  const std::string& divisor = text.folded(unit + 1);
  return divisor == "kg" || divisor == "m2";
}

bool shows_lab_value(const ReviewText& text, std::size_t first, std::size_t end) {
  return value_after(text, end) || lab_tail_after(text, end) ||
         lab_head_before(text, first, LAB_HEADS);
}

bool named_as_measured(const ReviewText& text, std::size_t first, std::size_t end) {
  return lab_tail_after(text, end) || lab_head_before(text, first, LEVEL_HEADS);
}

// How a report rates a measured level after its name (estradiol bajo).
constexpr auto kReportedLevels = sorted_words(std::to_array<std::string_view>(
    {"bajo", "baja", "bajos", "bajas", "alto", "alta", "altos", "altas", "elevado", "elevada",
     "elevados", "elevadas", "normal", "normales", "disminuido", "disminuida", "aumentado",
     "aumentada"}));
static_assert(all_distinct(kReportedLevels));
constexpr WordSet REPORTED_LEVELS{kReportedLevels};

bool reported_level_after(const ReviewText& text, std::size_t end) {
  return end < text.size() && text.adjacent(end) && REPORTED_LEVELS.contains(text.folded(end));
}

// The words of a diet before "en" (dieta baja en sodio, alimentos ricos en hierro) and
// before "de" (restricción de sodio, ingesta de calcio).
constexpr auto kDietRatings = sorted_words(std::to_array<std::string_view>(
    {"baja", "bajo", "bajas", "bajos", "rica", "rico", "ricas", "ricos", "alta", "alto", "altas",
     "altos", "pobre", "pobres"}));
static_assert(all_distinct(kDietRatings));
constexpr WordSet DIET_RATINGS{kDietRatings};

constexpr auto kDietAmounts = sorted_words(
    std::to_array<std::string_view>({"restriccion", "ingesta", "consumo", "contenido"}));
static_assert(all_distinct(kDietAmounts));
constexpr WordSet DIET_AMOUNTS{kDietAmounts};

bool named_in_diet(const ReviewText& text, std::size_t first) {
  if (first < 2 || !text.adjacent(first) || !text.adjacent(first - 1)) return false;
  const std::string& joint = text.folded(first - 1);
  const std::string& head = text.folded(first - 2);
  if ((joint == "en" && DIET_RATINGS.contains(head)) ||
      (joint == "de" && DIET_AMOUNTS.contains(head))) {
    return true;
  }
  // dieta baja en sodio y potasio
  return (joint == "y" || joint == "e") && named_in_diet(text, first - 2);
}

bool found_by_named_test(const ReviewText& text, std::size_t first) {
  if (first < 2 || !text.adjacent(first) || !text.adjacent(first - 1)) return false;
  const std::string& joint = text.folded(first - 1);
  if (joint == "para") return SUBSTANCE_RESULTS.contains(text.folded(first - 2));
  // positiva para cannabinoides y cocaína
  return (joint == "y" || joint == "e") && found_by_named_test(text, first - 2);
}

bool reported_as_measured(const ReviewText& text, std::size_t end) {
  const bool result =
      end < text.size() && text.adjacent(end) && SUBSTANCE_RESULTS.contains(text.folded(end));
  return result || measured_in_sample_after(text, end);
}

bool is_bare_lab_word(std::string_view folded) {
  return BARE_LAB_WORDS.contains(folded);
}

bool shows_medicine(const ReviewText& text, std::size_t first, std::size_t end) {
  return dose_follows(text, end) || dose_before(text, first) || prescribed_before(text, first);
}

bool requested_as_test(const ReviewText& text, std::size_t first, std::size_t end) {
  const ListWords& words = test_request_words();
  std::size_t after = end;
  if (after + 1 < text.size() && text.folded(after) == "no") ++after;
  if (after < text.size() && !text.clause_stop_between(end) && !text.clause_stop_between(after) &&
      words.mark(text.folded(after)) == "resultado") {
    return true;
  }
  for (std::size_t i = first; i > 0 && !text.sentence_stop_between(i); --i) {
    const std::string& word = text.folded(i - 1);
    if (words.contains(word) && words.mark(word).empty()) return true;
  }
  // VIH y hepatitis C negativos: a plural result after the list of the tests it reports,
  // in the same clause and with nothing else said between (VIH y tuberculosis con cultivos
  // negativos)
  bool listed = false;
  for (std::size_t i = end; i < text.size() && i < end + 8 && !text.clause_stop_between(i); ++i) {
    const std::string& word = text.folded(i);
    if (word == "con" || word == "sin") return false;
    if (word == "y" || word == "e") listed = true;
    if (words.mark(word) == "resultado") return listed && word.ends_with('s');
  }
  return false;
}

bool is_everyday_disease_use(const ReviewText& text, std::size_t first, std::size_t end) {
  if (end - first != 1) return false;
  const std::string& word = text.folded(first);
  if (EVERYDAY_DISEASES.contains(word)) return !reported_disease(text, first);
  if (word == "hiperventilacion") return in_eeg_report(text);
  if (first == 0 || word != "rabia") return false;
  return !text.sentence_stop_between(first) && ANGER_WORDS.contains(text.folded(first - 1));
}

}  // namespace talmora::text
