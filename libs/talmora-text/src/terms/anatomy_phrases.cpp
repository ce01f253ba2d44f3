/*
 * Joins body words into longer anatomy phrases, such as tercio medio de la clavicula, and returns
 * them as word spans. build_anatomy_phrases hands the text and its per-word flags to
 * PhraseBuilder, which scans left to right for a flagged term or a free head word. From that seed,
 * grow tries its rules in order, with continue_with_de taking over at de or del, until no rule
 * lengthens the chain. A chain is kept when it grew, or when an ordinal stands before a flagged
 * term. The flags are only read, and must have an entry for each word of the text.
 */
#include "talmora/text/terms/anatomy_phrases.hpp"

#include <array>

#include "talmora/base/unicode.hpp"
#include "talmora/text/terms/anatomy_modifier.hpp"
#include "talmora/text/terms/term_vocabulary.hpp"
#include "talmora/text/terms/upper_initial.hpp"

namespace talmora::text {

namespace {

// Nouns that can open a chain without being flagged terms, and that can follow de inside one. They
// are compared with folded words, so entries carry no accents; singular and plural are separate
// entries.
constexpr auto kRegionHeadWords = sorted_words(std::to_array<std::string_view>(
    {"region",     "regiones",     "zona",           "zonas",      "hueco",      "huecos",
     "fosa",       "fosas",        "area",           "areas",      "borde",      "bordes",
     "angulo",     "angulos",      "espacio",        "espacios",   "tercio",     "tercios",
     "cara",       "caras",        "cabeza",         "cuello",     "cuerpo",     "cola",
     "base",       "bases",        "apice",          "apices",     "vertice",    "fondo",
     "antro",      "hilio",        "tuberosidad",    "apofisis",   "ampolla",    "caliz",
     "calices",    "trigono",      "union",          "polo",       "polos",      "lobulo",
     "lobulos",    "segmento",     "segmentos",      "porcion",    "pared",      "paredes",
     "techo",      "piso",         "raiz",           "raices",     "rama",       "ramas",
     "tronco",     "margen",       "cresta",         "espina",     "surco",      "canal",
     "conducto",   "conductos",    "orificio",       "agujero",    "agujeros",   "saco",
     "bolsa",      "tabique",      "septum",         "septo",      "valvula",    "extremo",
     "extremidad", "mitad",        "cupula",         "receso",     "cavidad",    "pliegue",
     "pliegues",   "eminencia",    "plexo",          "seno",       "senos",      "disco",
     "discos",     "vertebra",     "vertebras",      "cuerda",     "cuerdas",    "alveolo",
     "alveolos",   "ventriculo",   "ventriculos",    "celdilla",   "celdillas",  "flexor",
     "flexores",   "extensor",     "extensores",     "elevador",   "elevadores", "abductor",
     "abductores", "aductor",      "aductores",      "depresor",   "orbicular",  "tensor",
     "esfinter",   "constrictor",  "constrictores",  "dilatador",  "oponente",   "supinador",
     "pronador",   "rotador",      "rotadores",      "interoseo",  "interoseos", "musculo",
     "musculos",   "hueso",        "huesos",         "nervio",     "nervios",    "arteria",
     "arterias",   "vena",         "venas",          "ganglio",    "ganglios",   "glandula",
     "glandulas",  "cartilago",    "membrana",       "ligamento",  "ligamentos", "tendon",
     "tendones",   "articulacion", "articulaciones", "capsula",    "mucosa",     "piel",
     "tejido",     "pediculo",     "pediculos",      "troclea",    "curvatura",  "bulbo",
     "istmo",      "repliegue",    "repliegues",     "cuerno",     "cuernos",    "asta",
     "astas",      "cuadrante",    "cuadrantes",     "estiloides", "lamina",     "laminas",
     "cisterna",   "fascia",       "vaina",          "triangulo",  "camara",     "ventana",
     "cayado",     "arco",         "foramen",        "fosita",     "tuberculo",  "lecho",
     "matriz",     "platillo",     "platillos",      "cisura",     "cisuras",    "meato",
     "meatos",     "pilar",        "pilares",        "tracto",     "retinaculo", "tunel",
     "vermis",     "cadena",       "cadenas",        "convexidad"}));
static_assert(all_distinct(kRegionHeadWords));
constexpr WordSet REGION_HEAD_WORDS{kRegionHeadWords};

// Heads after which a word of GENERAL_ADJECTIVES may extend the chain; after other heads it is
// refused. oblicuo and oblicuos are not region heads, so they count only where a flagged term
// starts at them.
constexpr auto kStructureHeadWords = sorted_words(std::to_array<std::string_view>(
    {"tercio",        "tercios",    "lobulo",    "lobulos",   "curvatura", "vena",
     "venas",         "arteria",    "arterias",  "nervio",    "nervios",   "conducto",
     "musculo",       "musculos",   "flexor",    "flexores",  "extensor",  "extensores",
     "abductor",      "abductores", "aductor",   "aductores", "elevador",  "elevadores",
     "tensor",        "rotador",    "rotadores", "oblicuo",   "oblicuos",  "constrictor",
     "constrictores", "cisura",     "cisuras"}));
static_assert(all_distinct(kStructureHeadWords));
constexpr WordSet STRUCTURE_HEAD_WORDS{kStructureHeadWords};

// Heads that accept a capitalized name after de even while the chain is a single word. Longer
// chains can qualify without being listed here.
constexpr auto kEponymHeadWords = sorted_words(std::to_array<std::string_view>(
    {"ligamento", "ligamentos", "conducto",  "conductos", "trompa",    "trompas",
     "triangulo", "poligono",   "esfinter",  "ampolla",   "glandula",  "glandulas",
     "nodulo",    "haz",        "fascia",    "membrana",  "foramen",   "agujero",
     "istmo",     "organo",     "valvula",   "musculo",   "nervio",    "arteria",
     "vena",      "fosa",       "celdillas", "tuberculo", "tuberculos"}));
static_assert(all_distinct(kEponymHeadWords));
constexpr WordSet EPONYM_HEAD_WORDS{kEponymHeadWords};

constexpr auto kOrdinalWords = sorted_words(std::to_array<std::string_view>(
    {"primer", "primero", "primera", "segundo", "segunda", "tercer", "tercero", "tercera",
     "cuarto", "cuarta",  "quinto",  "quinta",  "sexto",   "sexta",  "septimo", "septima",
     "octavo", "octava",  "noveno",  "novena",  "decimo",  "decima"}));
static_assert(all_distinct(kOrdinalWords));
}  // namespace

// Stands outside the unnamed namespace, whose names other source files cannot reach. constinit
// rejects the build unless the set is initialized at compile time, so it is ready before any
// dynamic initialization.
constinit const WordSet ORDINAL_WORDS{kOrdinalWords};

namespace {

bool is_level_letter(char c) {
  switch (c) {
    case 'C':
    case 'T':
    case 'L':
    case 'S':
    case 'c':
    case 't':
    case 'l':
    case 's':
      return true;
    default:
      return false;
  }
}

// all_of is true on an empty range, so without the empty check "L4-" would pass as a vertebral
// level, its part after the hyphen being empty.
bool all_ascii_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), base::is_ascii_digit);
}

bool is_de_or_del(std::string_view folded) {
  return folded == "de" || folded == "del";
}

bool is_article(std::string_view folded) {
  return folded == "la" || folded == "las" || folded == "los" || folded == "el";
}

bool is_segment_word(std::string_view folded) {
  return folded == "par" || folded == "pares" || folded == "segmento" || folded == "segmentos";
}

// Keeps references to its arguments, so it must not outlive them. Positions are word indexes, and
// a chain is the half-open range [s, e).
class PhraseBuilder {
 public:
  PhraseBuilder(const TermIndex& index, const ReviewText& text, const std::vector<WordFlags>& flags)
      : index_(index), text_(text), flags_(flags), n_(text.size()) {}

  std::vector<WordSpan> build() {
    std::vector<WordSpan> spans;
    std::size_t s = 0;
    while (s < n_) {
      std::size_t e = 0;
      // A flagged term is tried first and need not be free; a head word that is not flagged must
      // be.
      if (const auto end = term_end(s)) {
        e = *end;
      } else if (free(s) && REGION_HEAD_WORDS.contains(word(s))) {
        e = s + 1;
      } else {
        ++s;
        continue;
      }
      bool extended = false;
      while (const auto grown = grow(s, e)) {
        e = *grown;
        extended = true;
      }
      // Span ends are exclusive: back().end == s would mean that word s - 1 already belongs to the
      // previous span, so the ordinal is taken only when the end is smaller.
      const bool new_prefix = has_ordinal_prefix(s) && (spans.empty() || spans.back().end < s);
      // Without growth, an ordinal counts only before a flagged term: cuarto dedo, with dedo
      // flagged at s = 1, gives [0, 2).
      if (extended || (new_prefix && term_end(s))) {
        spans.push_back({new_prefix ? s - 1 : s, e});
        s = e;
      } else {
        // Moves one word on rather than to e, so a later word of an unextended term can still seed
        // its own chain.
        ++s;
      }
    }
    return spans;
  }

 private:
  const std::string& word(std::size_t i) const { return text_.folded(i); }
  const std::string& written(std::size_t i) const { return text_.word(i).written; }
  bool exists(std::size_t i) const { return i < n_; }
  bool adjacent(std::size_t i) const { return text_.adjacent(i); }
  bool free(std::size_t i) const {
    return i < n_ && !flags_[i].phrase_covered && !flags_[i].anatomy_covered;
  }
  bool free_adjacent_word(std::size_t i) const { return free(i) && adjacent(i); }
  // The exclusive end of the flagged term that starts at i. Positions past the text give nothing,
  // so callers can look ahead without a bounds check of their own.
  std::optional<std::size_t> term_end(std::size_t i) const {
    return i < n_ ? flags_[i].anatomy_start : std::nullopt;
  }
  bool plain(std::size_t s) const {
    return !AMBIGUOUS_ANATOMY_WORDS.contains(word(s)) && !BROAD_REGION_WORDS.contains(word(s));
  }

  // After a one-word chain the numeral needs support from what follows. In segmento VI del higado,
  // i = 1, del is word 2 and the term is found at i + 2 = 3; i + 3 leaves room for an article.
  bool numeral_continues_segment(std::size_t i, std::size_t s, std::size_t e) const {
    if (!is_segment_word(word(s)) || !free_adjacent_word(i) || !is_roman_numeral(written(i))) {
      return false;
    }
    if (e - s >= 2) return true;
    if (free_adjacent_word(i + 1) && is_anatomy_modifier(index_, word(i + 1), true)) return true;
    return exists(i + 1) && adjacent(i + 1) && is_de_or_del(word(i + 1)) &&
           (term_end(i + 2) || term_end(i + 3));
  }

  // The first growth rule that applies to the chain [s, e), or nothing.
  std::optional<std::size_t> grow(std::size_t s, std::size_t e) const {
    // A. a free head followed at once by a term (region + lumbar)
    if (REGION_HEAD_WORDS.contains(word(s)) && e == s + 1 && e < n_ && adjacent(e)) {
      if (const auto end = term_end(e)) return end;
    }
    // B. the next word qualifies the chain, is a vertebral level or a numbered pair
    if (e < n_ && free(e) && adjacent(e)) {
      const bool numeral = numeral_continues_segment(e, s, e);
      // A general adjective passes only after a structure head, even if the index accepts it as a
      // modifier.
      const bool modifier =
          is_anatomy_modifier(index_, word(e), plain(s)) &&
          (STRUCTURE_HEAD_WORDS.contains(word(s)) || !GENERAL_ADJECTIVES.contains(word(e)));
      if (modifier || is_vertebral_level(written(e)) || numeral) {
        // Takes both numerals in one step: with pares at s = 0 and III at e = 2, IV is word 4 and
        // the new end is 5.
        if (numeral && exists(e + 1) && adjacent(e + 1) &&
            (word(e + 1) == "y" || word(e + 1) == "a") && free_adjacent_word(e + 2) &&
            is_roman_numeral(written(e + 2))) {
          return e + 3;  // pares craneales III y IV
        }
        return e + 1;
      }
    }
    // C. a term joined on by its own modifier
    if (term_end(s) && e < n_ && adjacent(e) && index_.anatomy_modifiers.contains(word(e)) &&
        !LATERALITY_WORDS.contains(word(e))) {
      // A one-word term at e would be just the modifier, so the term must reach at least one word
      // further.
      if (const auto end = term_end(e); end && *end - e >= 2) return end;
    }
    // D. continuation with de / del
    if (e < n_ && adjacent(e) && is_de_or_del(word(e)) && !LATERALITY_WORDS.contains(word(e - 1))) {
      return continue_with_de(s, e);
    }
    return std::nullopt;
  }

  // Here e is the position of de or del. In tercio medio de la clavicula, e = 2, k moves from 3 to
  // 4 past la, and a term flagged there gives the end 5.
  std::optional<std::size_t> continue_with_de(std::size_t s, std::size_t e) const {
    std::size_t k = e + 1;
    if (exists(k) && adjacent(k) && is_article(word(k))) k = e + 2;
    if (exists(k) && adjacent(k) && ORDINAL_WORDS.contains(word(k))) ++k;

    const auto chain_term = term_end(s);
    const bool eponym_head = (chain_term && *chain_term - s >= 2) || (plain(s) && e - s >= 2) ||
                             EPONYM_HEAD_WORDS.contains(word(s));
    // The capital is read from the written form, since lower-case words after de must go on to the
    // term and head rules below. exists(k) has to come before the flags_ lookup, which is
    // unchecked.
    if (eponym_head && exists(k) && adjacent(k) && !flags_[k].phrase_covered &&
        starts_with_upper_case(written(k)) && base::count_chars(word(k)) > 3) {
      return k + 1;  // ligamento de Treitz
    }
    if (const auto end = term_end(k); end && adjacent(k)) return end;
    if (free(k) && adjacent(k) && REGION_HEAD_WORDS.contains(word(k)) &&
        free_adjacent_word(k + 1) &&
        is_anatomy_modifier(index_, word(k + 1), !BROAD_REGION_WORDS.contains(word(k)))) {
      return k + 2;
    }
    // A bare head with no modifier joins only a chain of two or more words: borde de la fosa stays
    // unjoined here, as its chain is borde alone.
    if (e - s >= 2 && free(k) && adjacent(k) && REGION_HEAD_WORDS.contains(word(k)) &&
        !BROAD_REGION_WORDS.contains(word(k)) && !AMBIGUOUS_ANATOMY_WORDS.contains(word(k))) {
      return k + 1;
    }
    return std::nullopt;
  }

  // cuarto dedo, III par: an ordinal right before the chain's first word.
  bool has_ordinal_prefix(std::size_t s) const {
    // s == 0 is tested first because s - 1 would wrap around.
    if (s == 0 || !adjacent(s) || !free(s - 1)) return false;
    return ORDINAL_WORDS.contains(word(s - 1)) ||
           (is_roman_numeral(written(s - 1)) && (word(s) == "par" || word(s) == "pares"));
  }

  const TermIndex& index_;
  const ReviewText& text_;
  const std::vector<WordFlags>& flags_;
  std::size_t n_;
};

}  // namespace

bool is_roman_numeral(std::string_view written) {
  static constexpr std::array<std::string_view, 12> kNumerals = {
      "I", "V", "X", "II", "IV", "VI", "IX", "XI", "III", "VII", "XII", "VIII"};
  return std::find(kNumerals.begin(), kNumerals.end(), written) != kNumerals.end();
}

// Takes a letter with one or two digits (L4, T12), or such a level, a hyphen and a second part
// with or without its letter (L4-L5, L4-5).
bool is_vertebral_level(std::string_view written) {
  // Every accepted form is ASCII, so bytes are characters here.
  if (written.size() < 2 || !is_level_letter(written[0])) return false;
  const std::size_t hyphen = written.find('-');
  if (hyphen == std::string_view::npos) {
    return written.size() <= 3 && all_ascii_digits(written.substr(1));
  }
  // The hyphen's index fixes the digit count before it: in T12-L1 it is 3, so substr(1, 2) yields
  // 12 and the rest is L1.
  if (hyphen != 2 && hyphen != 3) return false;
  if (!all_ascii_digits(written.substr(1, hyphen - 1))) return false;
  const std::string_view after = written.substr(hyphen + 1);
  if (all_ascii_digits(after)) return true;
  return (after.size() == 2 || after.size() == 3) && is_level_letter(after[0]) &&
         all_ascii_digits(after.substr(1));
}

std::vector<WordSpan> build_anatomy_phrases(const TermIndex& index, const ReviewText& text,
                                            const std::vector<WordFlags>& flags) {
  return PhraseBuilder(index, text, flags).build();
}

}  // namespace talmora::text
