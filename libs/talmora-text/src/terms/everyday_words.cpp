#include "talmora/text/terms/everyday_words.hpp"

#include <array>
#include <string_view>

#include "talmora/text/terms/word_set.hpp"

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
     "adiciona",   "adicionar",   "agrega",       "agregar",      "añade",      "añadir"}));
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
constexpr auto kTreatmentNouns = sorted_words(std::to_array<std::string_view>(
    {"tratamiento", "suplemento", "suplementos", "suplencia", "reposicion", "terapia"}));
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
  return (next == "por" && then == "via") || (next == "cada" && begins_with_ascii_digit(then));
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

}  // namespace

bool shows_medicine(const ReviewText& text, std::size_t first, std::size_t end) {
  return dose_follows(text, end) || dose_before(text, first) || prescribed_before(text, first);
}

bool is_everyday_disease_use(const ReviewText& text, std::size_t first, std::size_t end) {
  if (end - first != 1 || first == 0 || text.folded(first) != "rabia") return false;
  return !text.sentence_stop_between(first) && ANGER_WORDS.contains(text.folded(first - 1));
}

}  // namespace talmora::text
