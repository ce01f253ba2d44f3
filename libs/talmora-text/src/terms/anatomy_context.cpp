/*
 * Decides whether a word that can name a body part does so where it stands, or is a person's name,
 * an idiom or some other everyday word. keep_term is the entry point: it first applies the
 * rejections (reject_by_context, with reject_mama and reject_ingles for the two hardest heads),
 * then accepts terms that need no support, and leaves the rest to keep_in_context, which looks for
 * medical evidence nearby. The word sets at the top feed these rules, and the neighbour lookups
 * share one convention, a null pointer for no usable word. CandidateSpans answers whether other
 * candidates lie in a range of words.
 */
#include "talmora/text/terms/anatomy_context.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "talmora/base/unicode.hpp"
#include "talmora/text/terms/anatomy_phrases.hpp"
#include "talmora/text/terms/term_vocabulary.hpp"
#include "talmora/text/terms/upper_initial.hpp"

namespace talmora::text {

namespace {

// Heads that settle a term of two or more words in is_secure_anatomy: iris izquierdo needs no
// further evidence, while radio derecho still does. A lone iris gets nothing from this set.
constexpr auto kSelfSufficientAnatomyWords = sorted_words(std::to_array<std::string_view>(
    {"mama", "mamas", "seno", "senos", "iris", "pupila", "pupilas", "orbita", "orbitas"}));
static_assert(all_distinct(kSelfSufficientAnatomyWords));
constexpr WordSet SELF_SUFFICIENT_ANATOMY_WORDS{kSelfSufficientAnatomyWords};

// Entries carry no acute accents but do keep ñ (refirio, acompaña), which is the form
// strip_accents leaves. An entry spelled refirió would not match a folded word.
constexpr auto kReportingVerbs = sorted_words(std::to_array<std::string_view>(
    {"refiere",   "refirio",  "dice",     "dijo",     "comenta",  "comento",  "manifiesta",
     "manifesto", "informa",  "informo",  "relata",   "relato",   "cuenta",   "conto",
     "reporta",   "reporto",  "trae",     "trajo",    "acompaña", "acompaño", "lleva",
     "llevo",     "consulta", "consulto", "autoriza", "autorizo", "firma",    "firmo",
     "niega",     "nego",     "solicita", "solicito", "pregunta", "pregunto", "afirma",
     "afirmo",    "menciona", "menciono", "llama",    "llamo",    "quiere",   "vino",
     "llego",     "murio",    "fallecio", "trabaja",  "vive"}));
static_assert(all_distinct(kReportingVerbs));
constexpr WordSet REPORTING_VERBS{kReportingVerbs};

// Tested against the word right before a lone ambiguous head, so a match turns the head into a
// person's name. Both dona and doña are listed because ñ is not folded.
constexpr auto kNameIntroducers = sorted_words(std::to_array<std::string_view>(
    {"don", "dona", "doña", "hija", "senor", "señor", "senora", "señora", "llama", "llamada",
     "nombre", "hermana", "sobrina", "nieta"}));
static_assert(all_distinct(kNameIntroducers));
constexpr WordSet NAME_INTRODUCERS{kNameIntroducers};

// Looked up one or two words past the de or del that follows mama: mama del niño, mama de la
// paciente. There mama is the mother.
constexpr auto kChildWords = sorted_words(std::to_array<std::string_view>(
    {"nino",    "nina",     "bebe",     "nene",     "nena",     "niño",       "niña",
     "ninos",   "ninas",    "menor",    "joven",    "niños",    "niñas",      "recien",
     "menores", "lactante", "muchacho", "muchacha", "paciente", "estudiante", "adolescente"}));
static_assert(all_distinct(kChildWords));
constexpr WordSet CHILD_WORDS{kChildWords};

// Whose right hand it is: mano derecha del jefe. Read after de or del, with room for one word
// between, as in mano derecha de la directora.
constexpr auto kTitleWords = sorted_words(std::to_array<std::string_view>(
    {"presidente",   "presidenta", "jefe",        "jefa",       "gerente",     "director",
     "directora",    "alcalde",    "alcaldesa",   "gobernador", "gobernadora", "ministro",
     "ministra",     "rey",        "reina",       "dueño",      "dueña",       "patron",
     "patrona",      "lider",      "capo",        "comandante", "coronel",     "general",
     "senador",      "senadora",   "congresista", "candidato",  "candidata",   "empresa",
     "organizacion", "banda",      "gobierno",    "partido",    "cartel",      "equipo",
     "entrenador",   "tecnico",    "obispo",      "pastor",     "sacerdote",   "cura",
     "empresario",   "empresaria", "socio",       "socia",      "fundador",    "fundadora"}));
static_assert(all_distinct(kTitleWords));
constexpr WordSet TITLE_WORDS{kTitleWords};

// Looked up before ingles, either directly (habla ingles) or across one linking word (clase de
// ingles).
constexpr auto kLanguageContextWords = sorted_words(std::to_array<std::string_view>(
    {"habla",    "hablar",    "hablo",    "hablaba",   "hablan",    "hablando",   "idioma",
     "idiomas",  "traduce",   "traducir", "traducido", "traducida", "traduccion", "estudia",
     "estudiar", "clase",     "clases",   "curso",     "cursos",    "profesor",   "profesora",
     "escribe",  "escrito",   "escrita",  "lee",       "leer",      "canciones",  "cancion",
     "pelicula", "peliculas", "libro",    "libros",    "texto",     "documento",  "bilingue",
     "nativo",   "nativa",    "aprende",  "aprender",  "enseña",    "enseñar"}));
static_assert(all_distinct(kLanguageContextWords));
constexpr WordSet LANGUAGE_CONTEXT_WORDS{kLanguageContextWords};

// Unlike the context words, these count on both sides of ingles, since languages are often listed
// together.
constexpr auto kLanguageNames = sorted_words(
    std::to_array<std::string_view>({"chino", "latin", "aleman", "espanol", "español", "frances",
                                     "japones", "italiano", "portugues", "castellano"}));
static_assert(all_distinct(kLanguageNames));
constexpr WordSet LANGUAGE_NAMES{kLanguageNames};

// Levels count after ingles and not before it; is_language_word joins them to the names for that
// test.
constexpr auto kLanguageLevels = sorted_words(
    std::to_array<std::string_view>({"fluido", "fluida", "basico", "avanzado", "intermedio"}));
static_assert(all_distinct(kLanguageLevels));
constexpr WordSet LANGUAGE_LEVELS{kLanguageLevels};

// Makes the next word ano or anos a year: dos anos, este ano. Amounts in figures are caught by
// begins_with_ascii_digit instead.
constexpr auto kQuantityWords = sorted_words(std::to_array<std::string_view>(
    {"un",      "uno",     "dos",      "tres",      "cuatro",  "cinco",   "seis",
     "siete",   "ocho",    "nueve",    "diez",      "once",    "doce",    "quince",
     "veinte",  "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta",
     "noventa", "cien",    "varios",   "muchos",    "pocos",   "algunos", "cuantos",
     "este",    "ese",     "cada",     "hace",      "medio",   "tantos"}));
static_assert(all_distinct(kQuantityWords));
constexpr WordSet QUANTITY_WORDS{kQuantityWords};

// Makes the word before it a year: ano pasado, anos atras.
constexpr auto kTimeWords = sorted_words(std::to_array<std::string_view>(
    {"atras", "nuevo", "pasado", "proximo", "anterior", "siguiente"}));
static_assert(all_distinct(kTimeWords));
constexpr WordSet TIME_WORDS{kTimeWords};

// Searched for up to six words after mama, where another relative suggests that the mother is
// meant.
constexpr auto kFamilyWords =
    sorted_words(std::to_array<std::string_view>({"papa", "padre", "hermana", "abuela"}));
static_assert(all_distinct(kFamilyWords));
constexpr WordSet FAMILY_WORDS{kFamilyWords};

// The bone is masculine, el radio, so a feminine article or demonstrative points to the broadcast.
// These count directly before the head; two words back, la would belong to some other noun.
constexpr auto kRadioSetWordsBefore =
    sorted_words(std::to_array<std::string_view>({"la", "las", "una", "esa", "por", "esta"}));
static_assert(all_distinct(kRadioSetWordsBefore));
constexpr WordSet RADIO_SET_WORDS_BEFORE{kRadioSetWordsBefore};

// Accepted one or two words before radio, so that apaga el radio is caught although el alone
// proves nothing.
constexpr auto kRadioSetWordsNear = sorted_words(std::to_array<std::string_view>(
    {"oye",      "oir",      "oia",      "oyo",       "apaga",     "apago",
     "oyendo",   "prende",   "apagar",   "escucha",   "escucho",   "prender",
     "prendio",  "emisora",  "locutor",  "escuchar",  "enciende",  "encender",
     "encendio", "locutora", "programa", "escuchaba", "escuchando"}));
static_assert(all_distinct(kRadioSetWordsNear));
constexpr WordSet RADIO_SET_WORDS_NEAR{kRadioSetWordsNear};

// cara as an adjective: tan cara, es cara (expensive).
constexpr auto kAdjectiveMarkers = sorted_words(std::to_array<std::string_view>(
    {"tan",   "muy",     "mas",     "menos",  "bastante", "demasiado", "algo",   "super", "poco",
     "es",    "era",     "son",     "eran",   "fue",      "sea",       "sean",   "sale",  "salen",
     "salio", "resulta", "resulto", "parece", "estan",    "estaba",    "estaban"}));
static_assert(all_distinct(kAdjectiveMarkers));
constexpr WordSet ADJECTIVE_MARKERS{kAdjectiveMarkers};

// The ear, without which martillo is the tool.
constexpr auto kEarWords = sorted_words(std::to_array<std::string_view>(
    {"oido",      "oidos",      "oreja",       "yunque",   "estribo",    "timpano",  "timpanica",
     "timpanico", "huesecillo", "huesecillos", "osicular", "osiculares", "auditivo", "auditiva",
     "otico",     "otologico",  "otorrea",     "otitis",   "hipoacusia", "sordera"}));
static_assert(all_distinct(kEarWords));
constexpr WordSet EAR_WORDS{kEarWords};

// espinilla as a pimple: una espinilla, le salen espinillas.
constexpr auto kPimpleMarkers = sorted_words(
    std::to_array<std::string_view>({"una", "unas", "varias", "muchas", "algunas", "pocas", "sale",
                                     "salen", "salio", "salieron", "brota", "brotan"}));
static_assert(all_distinct(kPimpleMarkers));
constexpr WordSet PIMPLE_MARKERS{kPimpleMarkers};

// One of these within the window around an undecided term is enough for keep_in_context to keep
// it. The list holds common words too, such as normal, examen and cafe, so each entry added here
// lets through more ambiguous terms.
constexpr auto kAnatomyClueWords = sorted_words(
    std::to_array<std::string_view>({"derecho",        "derecha",      "izquierdo",
                                     "izquierda",      "derechos",     "derechas",
                                     "izquierdos",     "izquierdas",   "bilateral",
                                     "distal",         "proximal",     "fractura",
                                     "fracturas",      "dolor",        "dolores",
                                     "doloroso",       "dolorosa",     "lesion",
                                     "lesiones",       "herida",       "heridas",
                                     "edema",          "trauma",       "traumatismo",
                                     "luxacion",       "esguince",     "contusion",
                                     "hematoma",       "inflamacion",  "tumor",
                                     "tumoracion",     "absceso",      "biopsia",
                                     "cirugia",        "reseccion",    "cancer",
                                     "carcinoma",      "tacto",        "examen",
                                     "exploracion",    "palpacion",    "hueso",
                                     "osea",           "oseo",         "musculo",
                                     "nervio",         "arteria",      "vena",
                                     "tendon",         "ligamento",    "articulacion",
                                     "diafisis",       "epifisis",     "metafisis",
                                     "tercio",         "mucosa",       "sangrado",
                                     "hemorragia",     "eritema",      "ulcera",
                                     "quemadura",      "hernia",       "cicatriz",
                                     "inmovilizacion", "ferula",       "yeso",
                                     "radiografia",    "ecografia",    "tomografia",
                                     "resonancia",     "rx",           "fisura",
                                     "deformidad",     "crepitacion",  "parestesias",
                                     "hipoestesia",    "adenopatia",   "masa",
                                     "nodulo",         "quiste",       "infeccion",
                                     "secrecion",      "sangrante",    "lesionado",
                                     "afectado",       "afectada",     "glandula",
                                     "conducto",       "golpe",        "golpes",
                                     "golpeo",         "golpeado",     "golpeada",
                                     "traumatico",     "traumatica",   "isocoricas",
                                     "isocorica",      "reactivas",    "normorreactivas",
                                     "normoreactivas", "mioticas",     "midriaticas",
                                     "anisocoria",     "cefalea",      "adenopatias",
                                     "masas",          "nodulos",      "quistes",
                                     "midriatica",     "miotica",      "duele",
                                     "duelen",         "dolia",        "dolio",
                                     "opresion",       "hinchada",     "hinchado",
                                     "hinchazon",      "ulceras",      "saburral",
                                     "depapilada",     "normocefala",  "normocefalo",
                                     "palpa",          "palpan",       "alteraciones",
                                     "alteracion",     "normal",       "normales",
                                     "redonda",        "redondas",     "redondo",
                                     "cafe",           "cafes",        "azules",
                                     "verdes",         "fracturo",     "fracturado",
                                     "fracturada",     "fracturaron",  "lesiono",
                                     "lastimo",        "lastimado",    "lastimada",
                                     "torcio",         "quemo",        "quemado",
                                     "quemada",        "operado",      "operada",
                                     "opero",          "inmovilizado", "inmovilizada",
                                     "enyesado",       "enyesada",     "erupcion",
                                     "caries",         "molares",      "incisivos",
                                     "premolares",     "dentadura",    "dental",
                                     "dentales",       "oclusion",     "mordida",
                                     "encia",          "encias",       "tatuaje",
                                     "tatuajes",       "lunar",        "lunares",
                                     "arañazo",        "arañazos",     "rasguño",
                                     "rasguños",       "orificio",     "orificios",
                                     "mordedura",      "escoriacion",  "excoriacion",
                                     "equimosis",      "bulto",        "extirpada",
                                     "extirpado",      "extirpacion",  "golpeandose",
                                     "golpearse"}));
static_assert(all_distinct(kAnatomyClueWords));
}  // namespace

// constinit makes the build fail unless the set is initialised at compile time, so using it cannot
// depend on the order in which files run their static initialisers.
constinit const WordSet ANATOMY_CLUE_WORDS{kAnatomyClueWords};

namespace {

// Words looked at on each side of a term by keep_in_context; a clause stop or the end of the text
// cuts the window shorter.
constexpr std::size_t kWindowSteps = 5;

// An anatomy word, and the words right before it that confirm the anatomical reading
// (la frente, ambas pupilas). Unused slots are empty and match no word.
struct DeterminerRow {
  // Both array sizes match the longest row, five heads for canino and six determiners for iris. A
  // longer row does not compile until the size is raised.
  std::array<std::string_view, 5> heads;
  std::array<std::string_view, 6> before;
};

// A head has just the determiners that exclude its everyday use: frente takes la, because el
// frente and al frente are not the forehead. A head that is missing here, or stands after another
// determiner, is not rejected; it has to find support in keep_in_context.
constexpr std::array<DeterminerRow, 9> DETERMINER_TABLE = {{
    {{"iris"}, {"el", "del", "al", "los", "ambos", "un"}},
    {{"frente"}, {"la"}},
    {{"canino", "caninos", "trapecio", "trapecios", "pecho"}, {"el", "del", "al", "los", "ambos"}},
    {{"dedo", "dedos", "pie", "pies"}, {"el", "del", "al", "los", "ambos"}},
    {{"pupila", "pupilas"}, {"la", "las", "ambas"}},
    {{"cara", "boca", "lengua"}, {"la"}},
    {{"anexos"}, {"los", "ambos"}},
    {{"senos"}, {"los", "ambos"}},
    {{"manos", "mamas", "ingles"}, {"ambas"}},
}};

template <std::size_t N>
bool one_of(const std::string_view word, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Takes word lists written in place at the call. The template above cannot, as its N is not
// deducible from a braced list.
bool one_of(const std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool in_determiner_table(std::string_view head, std::string_view before) {
  return std::any_of(DETERMINER_TABLE.begin(), DETERMINER_TABLE.end(),
                     [&](const DeterminerRow& row) {
                       // Head and determiner must match in the same row; la from the frente row
                       // does not confirm pecho.
                       return one_of(head, row.heads) && one_of(before, row.before);
                     });
}

// Like the helpers below, takes the pointer from prev, prev2 or word_after as it comes and treats
// null as no match, so callers can chain tests without checking each neighbour.
bool is_de_or_del(const std::string* word) {
  return word != nullptr && (*word == "de" || *word == "del");
}

bool in(const WordSet& set, const std::string* word) {
  return word != nullptr && set.contains(*word);
}

bool is(const std::string* word, std::string_view expected) {
  return word != nullptr && *word == expected;
}

bool is_language_name(const std::string* word) {
  return in(LANGUAGE_NAMES, word);
}

bool is_time_word(const std::string* word) {
  return in(TIME_WORDS, word);
}

bool is_language_word(const std::string* word) {
  return is_language_name(word) || in(LANGUAGE_LEVELS, word);
}

// The empty check comes first because front() on an empty view is undefined. One leading digit is
// enough, so 3 and 3a both pass.
bool begins_with_ascii_digit(std::string_view word) {
  return !word.empty() && word.front() >= '0' && word.front() <= '9';
}

}  // namespace

// Spans must be added in order of their first word, since overlaps does a binary search on it.
// Both vectors grow together, so max_end_[i] belongs to spans_[i].
void CandidateSpans::push_back(CandidateSpan span) {
  const std::size_t end = span.first + span.count;
  // Holds the largest end among the spans so far, not this span's own end. Adding first 1, count 6
  // and then first 3, count 1 gives ends 7 and 4 but stores 7 and 7.
  max_end_.push_back(max_end_.empty() ? end : std::max(max_end_.back(), end));
  spans_.push_back(span);
}

// Both lo and hi are word positions inside the range, while a span's end is one past its last
// word; hence first <= hi but end > lo. The exception is compared by value, so every span equal to
// it is passed over.
bool CandidateSpans::overlaps(std::size_t lo, std::size_t hi, const CandidateSpan* except) const {
  // Spans [0, j) start at or before hi; walking back, once no earlier span reaches past lo
  // none can overlap. The spans hardly overlap each other, so the walk is a step or two.
  auto j = static_cast<std::size_t>(
      std::partition_point(spans_.begin(), spans_.end(),
                           [hi](const CandidateSpan& span) { return span.first <= hi; }) -
      spans_.begin());
  // With spans (1, 6) and (3, 1) and the range 5 to 5, the later span ends at 4 and misses, but
  // the stored maximum 7 keeps the walk going and the earlier span is found. Testing the later
  // span's own end here would stop too soon.
  while (j > 0 && max_end_[j - 1] > lo) {
    --j;
    const CandidateSpan& span = spans_[j];
    if (span.first + span.count > lo && (except == nullptr || span != *except)) return true;
  }
  // Reached with no spans at all, with none starting by hi, or when the ones that reach past lo
  // equal the exception.
  return false;
}

// Null at the start of the text or when a sentence stop lies between the two words. Clause stops
// are not tested here, unlike in word_after.
const std::string* AnatomyContext::prev(std::size_t v) const {
  if (v == 0 || text_.sentence_stop_between(v)) return nullptr;
  return &word(v - 1);
}

// Both gaps have to be free of a sentence stop, the one before v and the one before v - 1;
// otherwise a word of the previous sentence could pass as context.
const std::string* AnatomyContext::prev2(std::size_t v) const {
  if (v < 2 || text_.sentence_stop_between(v - 1) || text_.sentence_stop_between(v)) {
    return nullptr;
  }
  return &word(v - 2);
}

// k counts from 0, the word right after e. With e = 4 and k = 1 the target is 6, and the gaps
// before words 5 and 6 are both checked, so a stop anywhere on the way gives null.
const std::string* AnatomyContext::word_after(std::size_t e, std::size_t k) const {
  const std::size_t target = e + 1 + k;
  if (target >= text_.size()) return nullptr;
  for (std::size_t i = e + 1; i <= target; ++i) {
    if (text_.clause_stop_between(i)) return nullptr;
  }
  return &word(target);
}

// Covers k from 0 to 5, six words. Past a clause stop or the end of the text word_after gives null
// for every further k, so the remaining rounds find nothing.
bool AnatomyContext::family_word_follows(std::size_t e) const {
  for (std::size_t k = 0; k <= 5; ++k) {
    if (in(FAMILY_WORDS, word_after(e, k))) return true;
  }
  return false;
}

// Three words at most, a shorter reach than for relatives, to keep the verb close to its subject.
bool AnatomyContext::reporting_verb_follows(std::size_t e) const {
  for (std::size_t k = 0; k <= 2; ++k) {
    if (in(REPORTING_VERBS, word_after(e, k))) return true;
  }
  return false;
}

// Judges by the words of the term alone, without its surroundings. False means undecided, not
// wrong.
bool AnatomyContext::is_secure_anatomy(const TermCandidate& candidate) const {
  if (candidate.kind != TermKind::kAnatomia) return false;
  const std::size_t v = candidate.first_word;
  const std::size_t w = candidate.word_count;
  std::size_t head = v;
  std::size_t length = w;
  // A leading ordinal or Roman numeral is skipped so that the noun behind it is judged: for II
  // dedo, head moves to dedo and length drops to 1. Requiring two words keeps head inside the
  // term.
  if (w >= 2 && (ORDINAL_WORDS.contains(word(v)) || is_roman_numeral(text_.word(v).written))) {
    head = v + 1;
    length = w - 1;
  }
  // Uses length, which no longer counts a skipped ordinal, so an ordinal plus mama does not pass
  // as a qualified term.
  if (w >= 2 && length >= 2 && SELF_SUFFICIENT_ANATOMY_WORDS.contains(word(head))) return true;
  if (!AMBIGUOUS_ANATOMY_WORDS.contains(word(head))) return true;
  // A word beyond the head that is more than a side makes the term specific. A head alone, or
  // followed by nothing but laterality words, stays undecided.
  for (std::size_t i = head + 1; i < head + length; ++i) {
    if (!LATERALITY_WORDS.contains(word(i))) return true;  // radio distal
  }
  return false;
}

// Candidates of other kinds pass untouched. accepted may be null, which just removes one source of
// evidence at the end.
bool AnatomyContext::keep_term(const TermCandidate& candidate, const CandidateSpans& secure,
                               const CandidateSpans* accepted) const {
  if (candidate.kind != TermKind::kAnatomia) return true;
  const std::size_t v = candidate.first_word;
  // Position of the last word, inclusive. word_count has to be at least 1, or the subtraction
  // lands before the term.
  const std::size_t e = v + candidate.word_count - 1;
  const std::string& head = word(v);
  // inglés, mamá, mamás: the accent shows the everyday word
  if ((head == "ingles" || head == "mamas" || head == "mama") &&
      base::to_lower(text_.word(v).written) != head) {
    // The written form is lower-cased before the comparison, so Ingles at the start of a sentence
    // goes on to the later rules, while Inglés differs from the folded ingles and is dropped here.
    return false;
  }
  // Rejection has to come before every shortcut below. If is_secure_anatomy ran first, a head
  // outside AMBIGUOUS_ANATOMY_WORDS would be kept without ever meeting these rules.
  if (reject_by_context(v, candidate.word_count)) return false;
  if (is_secure_anatomy(candidate)) return true;
  // The colon must touch the last word, since the character at its end position is the one
  // compared.
  if (text_.char_at(text_.word(e).end_char) == U':') return true;  // "Radio: sin lesiones"

  const std::string* before = prev(v);
  const bool det = before != nullptr && in_determiner_table(head, *before);
  // A following de or del switches off the determiner shortcut without rejecting the term: la
  // frente del paciente is still kept if keep_in_context finds support.
  const bool de_follows =
      e + 1 < text_.size() && text_.adjacent(e + 1) && is_de_or_del(&word(e + 1));
  if (det && text_.adjacent(v) && !de_follows) return true;  // la frente, not la frente del...

  return keep_in_context(candidate, secure, accepted);
}

// Tries the kinds of evidence in turn and keeps the term at the first hit. With no evidence the
// result is false, so an ambiguous word is dropped by default.
bool AnatomyContext::keep_in_context(const TermCandidate& candidate, const CandidateSpans& secure,
                                     const CandidateSpans* accepted) const {
  const std::size_t n = text_.size();
  const std::size_t v = candidate.first_word;
  const std::size_t w = candidate.word_count;
  const std::size_t e = v + w - 1;

  // The gap is tested before it is crossed, so a word behind a clause stop stays outside. From v =
  // 10 the window can reach back to 5; from v = 3 it ends at 0 after three steps.
  std::size_t left = v;
  for (std::size_t step = 0; step < kWindowSteps && left > 0; ++step) {
    if (text_.clause_stop_between(left)) break;
    --left;
  }
  // Mirrors the left side: with e = 12 and 15 words it moves to 13 and 14, then right + 1 < n ends
  // it.
  std::size_t right = e;
  for (std::size_t step = 0; step < kWindowSteps && right + 1 < n; ++step) {
    if (text_.clause_stop_between(right + 1)) break;
    ++right;
  }
  const std::size_t sentence_first = text_.sentence_first(v);
  const std::size_t sentence_last = text_.sentence_last(e);

  // The bounds are inclusive, so a difference below 3 means at most three words. Single-word terms
  // are left out: a short sentence alone says little about a lone radio.
  if (w > 1 && sentence_last - sentence_first < 3) return true;  // a heading: "Radio derecho."
  for (std::size_t i = left; i <= right; ++i) {
    // The term's own words are skipped, or derecho in radio derecho, which is itself a clue word,
    // would confirm the term it belongs to.
    if (i >= v && i <= e) continue;
    if (ANATOMY_CLUE_WORDS.contains(word(i)) || CONSISTENCY_WORDS.contains(word(i))) return true;
  }
  // Secure anatomy counts anywhere in the sentence, even outside the window. No span is excluded,
  // as keep_term gets here after is_secure_anatomy has said no to this candidate.
  if (secure.overlaps(sentence_first, sentence_last)) return true;
  // Accepted terms count within the narrower window, and the candidate's own span is left out so
  // that it cannot support itself if it is already in the list.
  const CandidateSpan own{v, w};
  return accepted != nullptr && accepted->overlaps(left, right, &own);
}

// True drops the term; false just means no objection, and keep_term goes on to look for support.
// Here head is the first word of the term, with no skipping of ordinals, and most rules below
// apply to one spelling of it.
bool AnatomyContext::reject_by_context(std::size_t v, std::size_t w) const {
  const std::size_t n = text_.size();
  const std::size_t e = v + w - 1;
  const std::string& head = word(v);
  const std::string* before = prev(v);
  const std::string* before2 = prev2(v);

  if (w == 1 && AMBIGUOUS_ANATOMY_WORDS.contains(head)) {
    const bool capitalised = starts_with_upper_case(text_.word(v).written);
    // A capital at the start of a sentence is ordinary spelling, so it hints at a name only
    // further in.
    const bool mid_sentence = v > 0 && !text_.sentence_stop_between(v);
    if (v + 1 < n && REPORTING_VERBS.contains(word(v + 1))) return true;  // Iris refiere
    if (capitalised && mid_sentence) return true;                         // vino con Iris
    if (in(NAME_INTRODUCERS, before)) return true;                        // doña Iris
  }

  if ((head == "ano" || head == "anos") && w == 1) {  // año typed without ñ
    // Catches 3 anos by the digit and dos anos by the word list.
    if (before != nullptr &&
        (begins_with_ascii_digit(*before) || QUANTITY_WORDS.contains(*before))) {
      return true;
    }
    const std::string* after = word_after(e, 0);
    if (is_time_word(after)) return true;
    // The last chance to read it as a year, as in anos de edad. Every path in this block returns,
    // so no later rule sees ano.
    return is(after, "de") && is(word_after(e, 1), "edad");
  }
  if (head == "mama" && w == 1) return reject_mama(v);
  if ((head == "mano" || head == "brazo") && w == 2) {  // a right-hand man
    // Without a side as its second word the phrase cannot be the idiom, so the term is let through
    // to the later checks.
    if (!LATERALITY_WORDS.contains(word(v + 1))) return false;
    // Needs both words in front: es mi mano derecha has mi before and es before that. Me duele mi
    // mano derecha has the possessive but no form of ser, so it is not rejected here.
    const bool idiom = before != nullptr && one_of(*before, {"su", "mi", "tu"}) &&
                       before2 != nullptr &&
                       one_of(*before2, {"es", "era", "fue", "ser", "sera", "como", "seria"});
    if (idiom) return true;
    // Position 0 after the term is de or del, so the title is sought at 1 (del jefe) and 2 (de la
    // jefa).
    return e + 1 < n && !text_.clause_stop_between(e + 1) && is_de_or_del(&word(e + 1)) &&
           (in(TITLE_WORDS, word_after(e, 1)) || in(TITLE_WORDS, word_after(e, 2)));
  }
  // Has no limit on the word count, so la radio is rejected even when a side follows.
  if (head == "radio" || head == "radios") {  // the radio set
    if (in(RADIO_SET_WORDS_BEFORE, before) || in(RADIO_SET_WORDS_NEAR, before)) return true;
    return in(RADIO_SET_WORDS_NEAR, before2);
  }
  // A number right after the term marks an attachment to a document rather than the organ. The
  // written form is passed on for the Roman numeral test.
  if (head == "anexo" || head == "anexos") {  // anexo 3, anexo IV
    if (e + 1 >= n) return false;
    const std::string& next = text_.word(e + 1).written;
    return begins_with_ascii_digit(next) || is_roman_numeral(next);
  }
  // El frente, al frente and de frente style uses are not the forehead, which is feminine; only a
  // masculine form directly before rejects the word.
  if (head == "frente") {
    return before != nullptr && one_of(*before, {"el", "al", "un", "del"});
  }
  // Through keep_term just the unaccented spelling gets this far, which may be the groin or the
  // language typed without its accent.
  if (head == "ingles" && w == 1) return reject_ingles(v);
  if ((head == "cara" || head == "caras") && w == 1) return in(ADJECTIVE_MARKERS, before);
  if ((head == "espinilla" || head == "espinillas") && w == 1) return in(PIMPLE_MARKERS, before);
  // The default is reversed here: martillo is dropped unless an ear word stands somewhere in the
  // same sentence, before or after it.
  if ((head == "martillo" || head == "martillos") && w == 1) {
    const std::size_t last = text_.sentence_last(e);
    for (std::size_t i = text_.sentence_first(v); i <= last; ++i) {
      if (EAR_WORDS.contains(word(i))) return false;
    }
    return true;
  }
  return false;
}

// Weighs mother against breast. A side or consistency word right after mama wins over everything
// else, so su mama derecha is not rejected; then come possessives, children and relatives, and
// last a reporting verb.
bool AnatomyContext::reject_mama(std::size_t v) const {
  const std::string* before = prev(v);
  const std::string* before2 = prev2(v);
  const std::string* after = word_after(v, 0);
  const bool qualified = in(LATERALITY_WORDS, after) || in(CONSISTENCY_WORDS, after);
  // Position 0 is de or del, so the child is sought at 1 and 2, which leaves room for an article.
  const bool child = is_de_or_del(after) &&
                     (in(CHILD_WORDS, word_after(v, 1)) || in(CHILD_WORDS, word_after(v, 2)));
  // Splits by whether the word before has two characters, which decides the possessives to try.
  // With no word before, the other branch runs and its null check skips them.
  if (before != nullptr && base::count_chars(*before) == 2) {
    // Por la mama counts as family by itself, without a relative further on.
    const bool family = (is(before2, "por") && *before == "la") || family_word_follows(v);
    if (qualified) return false;
    if (one_of(*before, {"mi", "tu", "su"})) return true;
    if (child || family) return true;
  } else {
    const bool family = family_word_follows(v);
    if (qualified) return false;
    if (before != nullptr && one_of(*before, {"nuestras", "nuestra", "sus", "mis"})) return true;
    if (child || family) return true;
  }
  // Nothing earlier settled it, so a verb of telling or acting within three words makes mama a
  // person: la mama refiere.
  return reporting_verb_follows(v);
}

// True when the neighbours show the language. Words before are tried first, then words after, and
// a single match is enough.
bool AnatomyContext::reject_ingles(std::size_t v) const {
  const std::string* before = prev(v);
  const std::string* before2 = prev2(v);
  if (in(LANGUAGE_CONTEXT_WORDS, before) || is_language_name(before)) return true;
  // The linking word lets the test look one word further back. Without a language word there, en
  // or de proves nothing, as dolor de ingles would show.
  if (before != nullptr && one_of(*before, {"en", "de", "e", "y"}) &&
      (in(LANGUAGE_CONTEXT_WORDS, before2) || is_language_name(before2))) {
    return true;  // clase de ingles, español e ingles
  }
  const std::string* after = word_after(v, 0);
  if (is_language_word(after)) return true;  // ingles fluido
  // Covers ingles y frances: y at position 0, the language at 1. Levels are not accepted after y.
  return is(after, "y") && is_language_name(word_after(v, 1));
}

}  // namespace talmora::text
