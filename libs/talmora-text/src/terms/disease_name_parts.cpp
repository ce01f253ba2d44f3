#include "talmora/text/terms/disease_name_parts.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "../pipeline/list_words.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/eponyms.hpp"
#include "talmora/text/terms/exam_usage.hpp"
#include "talmora/text/terms/upper_initial.hpp"
#include "talmora/text/terms/word_set.hpp"

namespace talmora::embedded {
std::string_view list_tumores_por_histologia();
}  // namespace talmora::embedded

namespace talmora::text {

namespace {

const ListWords& histology_tumours() {
  static const ListWords words(embedded::list_tumores_por_histologia());
  return words;
}

// a to z and ñ, which folding keeps (pequeñas)
bool all_plain_letters(std::string_view folded) {
  for (std::size_t k = 0; k < folded.size(); ++k) {
    if (folded[k] >= 'a' && folded[k] <= 'z') continue;
    if (folded.substr(k, 2) != "\xc3\xb1") return false;
    ++k;
  }
  return !folded.empty();
}

// A word with no accent and no capital, all letters: Latin and Spanish name parts alike.
bool plain_lower_word(const ReviewWord& word) {
  return all_plain_letters(word.folded) && word.written == word.folded;
}

// The words that end a name part: what joins it to the rest of the sentence, and the stage
// or grade a report gives after the name.
constexpr auto kNamePartStops = sorted_words(std::to_array<std::string_view>(
    {"a",     "al",   "con",  "de",      "del",   "desde", "e",     "el",    "en",
     "entre", "es",   "esta", "hace",    "la",    "las",   "lo",    "los",   "o",
     "para",  "pero", "por",  "que",     "se",    "segun", "sin",   "sobre", "su",
     "sus",   "tras", "u",    "un",      "una",   "y",     "ya",    "mas",   "muy",
     "no",    "como", "cada", "estadio", "grado", "etapa", "clase", "tipo"}));
static_assert(all_distinct(kNamePartStops));
constexpr WordSet NAME_PART_STOPS{kNamePartStops};

// pneumoniae, aureus, coli, albicans, faecalis, pallidum, aeruginosa, difficile: a species
// by the endings of Latin; a Spanish adjective in -a (interna) is none.
bool is_species_word(const ReviewWord& word) {
  const std::string& w = word.folded;
  if (w.size() < 4 || !plain_lower_word(word) || NAME_PART_STOPS.contains(w)) return false;
  for (const std::string_view ending :
       {"ae", "i", "us", "is", "um", "ans", "ens", "ax", "osa", "ica", "ila", "ia", "ile"}) {
    if (w.ends_with(ending)) return true;
  }
  return false;
}

// Salmonella, Mycoplasma, Clostridium, Pneumocystis, Chlamydia: a genus by the endings
// Latin gives the names of germs, written with its capital and no accent.
bool is_genus_by_ending(const ReviewWord& word) {
  const std::string& w = word.folded;
  if (w.size() < 5 || !all_plain_letters(w) || word.written.size() != w.size() ||
      !starts_with_upper_case(word.written) || is_capital_abbreviation(word.written)) {
    return false;
  }
  for (const std::string_view ending : {"coccus", "bacter", "monas", "ella", "bacterium",
                                        "bacillus", "plasma", "cystis", "myces", "ium", "ia"}) {
    if (w.ends_with(ending)) return true;
  }
  return false;
}

// neumococo, estafilococos, rotavirus, citomegalovirus: a germ by its Spanish ending.
bool is_germ_by_ending(std::string_view folded) {
  if (!all_plain_letters(folded)) return false;
  const std::string_view stem = folded.ends_with('s') && !folded.ends_with("virus")
                                    ? folded.substr(0, folded.size() - 1)
                                    : folded;
  return (stem.size() > 6 && stem.ends_with("coco")) ||
         (folded.size() > 6 && folded.ends_with("virus")) ||
         (folded.size() > 6 && folded.ends_with("bacter"));
}

// VIH, VPH, VSR, SARS-CoV-2, COVID-19: a virus by its abbreviation.
bool is_virus_abbreviation(const ReviewWord& word) {
  const std::string& w = word.written;
  if (w.starts_with("SARS") || w.starts_with("COVID")) return true;
  return w.size() >= 3 && w.size() <= 4 && w.front() == 'V' && is_capital_abbreviation(w);
}

// The adjectives that close a virus's name in the classification (virus de la
// inmunodeficiencia humana, virus sincitial respiratorio, virus del herpes simple).
constexpr auto kVirusNameAdjectives = sorted_words(std::to_array<std::string_view>(
    {"humano", "humana", "respiratorio", "simple", "zoster", "occidental"}));
static_assert(all_distinct(kVirusNameAdjectives));
constexpr WordSet VIRUS_NAME_ADJECTIVES{kVirusNameAdjectives};

// The words of a virus's name after "virus": "de la", "de" or "del", a noun (papiloma,
// hepatitis, sincitial) and an adjective that closes the name (humano, respiratorio), then a
// letter or a name with capitals (hepatitis B, virus C, Epstein-Barr). What follows is no part
// of the name (virus C activa: its activity).
std::size_t virus_name_words(const ReviewText& text, std::size_t i) {
  std::size_t k = i;
  const auto joined = [&](std::size_t w) { return w < text.size() && text.adjacent(w); };
  if (joined(k) && (text.folded(k) == "de" || text.folded(k) == "del")) {
    ++k;
    if (joined(k) && text.folded(k) == "la") ++k;
  }
  const std::size_t name = k;
  const auto capital = [&](std::size_t w) { return starts_with_upper_case(text.word(w).written); };
  if (joined(k) && !capital(k) && !NAME_PART_STOPS.contains(text.folded(k)) &&
      all_plain_letters(text.folded(k))) {
    ++k;
    if (joined(k) && VIRUS_NAME_ADJECTIVES.contains(text.folded(k))) ++k;
  }
  if (joined(k) && capital(k)) ++k;
  return k == name ? 0 : k - i;
}

// herpes, influenza, cándida, giardia, amebas: the germs the infection chapter of the
// classification names in Spanish by a common noun, which no ending tells.
constexpr auto kCommonGermNames = sorted_words(std::to_array<std::string_view>(
    {"herpes", "influenza", "candida", "giardia", "ameba", "amebas", "hongo", "hongos", "clamidia",
     "micoplasma", "toxoplasma", "tricomonas", "bacilo", "bacilos", "parasitos"}));
static_assert(all_distinct(kCommonGermNames));
constexpr WordSet COMMON_GERM_NAMES{kCommonGermNames};

constexpr auto kDegreeOrdinals = sorted_words(std::to_array<std::string_view>(
    {"primer", "segundo", "tercer", "cuarto", "primero", "tercero"}));
static_assert(all_distinct(kDegreeOrdinals));
constexpr WordSet DEGREE_ORDINALS{kDegreeOrdinals};

constexpr auto kOnsetWords = sorted_words(std::to_array<std::string_view>(
    {"temprano", "temprana", "tardio", "tardia", "precoz", "juvenil", "neonatal", "infantil"}));
static_assert(all_distinct(kOnsetWords));
constexpr WordSet ONSET_WORDS{kOnsetWords};

// Adjectives in -ar that compare or judge rather than name a tissue's pattern (un tumor
// similar al anterior).
constexpr auto kLikenessAdjectives = sorted_words(std::to_array<std::string_view>(
    {"similar", "similares", "regular", "regulares", "particular", "particulares", "singular",
     "singulares", "peculiar", "peculiares", "irregular", "irregulares"}));
static_assert(all_distinct(kLikenessAdjectives));
constexpr WordSet LIKENESS_ADJECTIVES{kLikenessAdjectives};

// adenocarcinoma acinar, carcinoma lobulillar, papilar, folicular, medular, tubular: the
// pattern of the tissue, named by an adjective in -ar
bool is_tissue_pattern_adjective(std::string_view folded) {
  const std::string_view stem =
      folded.ends_with("ares") ? folded.substr(0, folded.size() - 2) : folded;
  return stem.size() >= 6 && (stem.ends_with("lar") || stem.ends_with("nar")) &&
         !LIKENESS_ADJECTIVES.contains(folded);
}

bool joined_from(const ReviewText& text, std::size_t i, std::size_t count) {
  if (i + count > text.size()) return false;
  for (std::size_t k = i; k < i + count; ++k) {
    if (!text.adjacent(k)) return false;
  }
  return true;
}

// H1N1, H3N2, H5N1: the subtype of an influenza A virus by its two surface proteins
bool is_influenza_subtype(std::string_view written) {
  const auto digits = [&](std::size_t from) {
    std::size_t end = from;
    while (end < written.size() && written[end] >= '0' && written[end] <= '9') ++end;
    return end;
  };
  if (written.empty() || written.front() != 'H') return false;
  const std::size_t n = digits(1);
  if (n == 1 || n >= written.size() || written[n] != 'N') return false;
  const std::size_t end = digits(n + 1);
  return end > n + 1 && end == written.size();
}

// influenza A H1N1, influenza B: the virus's type letter and its subtype
std::size_t influenza_type_words(const ReviewText& text, std::size_t i) {
  const auto joined = [&](std::size_t w) { return w < text.size() && text.adjacent(w); };
  std::size_t k = i;
  if (joined(k) && (text.word(k).written == "A" || text.word(k).written == "B")) ++k;
  if (joined(k) && is_influenza_subtype(text.word(k).written)) ++k;
  return k - i;
}

}  // namespace

bool is_onset_adjective(std::string_view folded) {
  const std::string_view stem =
      folded.ends_with("es") ? folded.substr(0, folded.size() - 2) : folded;
  return stem.ends_with("ntil") || stem.ends_with("enil") || stem.ends_with("ebril");
}

bool is_histology_adjective(const ReviewWord& word) {
  const std::string& w = word.folded;
  if (w.size() < 6 || !plain_lower_word(word)) return false;
  std::string_view stem = w;
  if (stem.ends_with('s')) stem.remove_suffix(1);
  return stem.ends_with("oide") || stem.ends_with("ante") || is_onset_adjective(w) ||
         is_tissue_pattern_adjective(w) ||
         (stem.size() >= 8 && (stem.ends_with("ino") || stem.ends_with("ina")));
}

std::size_t classifying_phrase_words(const ReviewText& text, std::size_t i) {
  if (!joined_from(text, i, 2)) return 0;
  const std::string& first = text.folded(i);
  if (first == "in" && text.folded(i + 1) == "situ") return 2;
  if (first != "de" || !joined_from(text, i + 2, 1)) return 0;
  const std::string& second = text.folded(i + 1);
  const std::string& third = text.folded(i + 2);
  // quemadura de segundo grado, carcinoma urotelial de alto grado
  if ((DEGREE_ORDINALS.contains(second) || second == "alto" || second == "bajo") &&
      third == "grado") {
    return 3;
  }
  // enfermedad de Alzheimer de inicio tardío, diabetes de comienzo juvenil
  if ((second == "inicio" || second == "comienzo") && ONSET_WORDS.contains(third)) return 3;
  return 0;
}

bool is_histology_tumour(std::string_view folded) {
  if (!folded.ends_with("oma") && !folded.ends_with("omas")) return false;
  if (histology_tumours().contains(folded)) return true;
  return folded.ends_with("omas") &&
         histology_tumours().contains(folded.substr(0, folded.size() - 1));
}

bool is_tumour_head(std::string_view folded) {
  const std::string_view stem =
      folded.ends_with('s') ? folded.substr(0, folded.size() - 1) : folded;
  return stem == "cancer" || stem == "tumor" || stem == "tumore" || stem == "neoplasia" ||
         (stem.size() > 4 && stem.ends_with("oma"));
}

namespace {

// H1N1, H3N2: the subtype of an influenza A virus by its two surface proteins
bool is_flu_subtype(std::string_view written) {
  const std::size_t n = written.find('N');
  return written.size() >= 4 && written.front() == 'H' && n != std::string_view::npos && n > 1 &&
         n + 1 < written.size() &&
         std::all_of(written.begin() + 1, written.begin() + static_cast<std::ptrdiff_t>(n),
                     base::is_ascii_digit) &&
         std::all_of(written.begin() + static_cast<std::ptrdiff_t>(n) + 1, written.end(),
                     base::is_ascii_digit);
}

std::size_t germ_name_words(const ReviewText& text, std::size_t i);

}  // namespace

std::size_t organism_words(const ReviewText& text, std::size_t i) {
  const std::size_t name = germ_name_words(text, i);
  if (name == 0) return 0;
  std::size_t k = i + name;
  const auto joined = [&](std::size_t w) { return w < text.size() && text.adjacent(w); };
  // influenza A, influenza B: its type
  if (text.folded(k - 1) == "influenza" && joined(k) && text.word(k).written.size() == 1 &&
      std::string_view("ABC").find(text.word(k).written[0]) != std::string_view::npos) {
    ++k;
  }
  // influenza A H1N1, virus de la influenza A H3N2: and its subtype
  if (joined(k) && is_flu_subtype(text.word(k).written)) ++k;
  return k - i;
}

namespace {

std::size_t germ_name_words(const ReviewText& text, std::size_t i) {
  if (i >= text.size() || !text.adjacent(i)) return 0;
  const ReviewWord& word = text.word(i);
  const bool capital = starts_with_upper_case(word.written);
  // Streptococcus pneumoniae, Candida albicans
  if (capital && all_plain_letters(word.folded) && word.written.size() == word.folded.size() &&
      word.folded.size() >= 4 && !is_capital_abbreviation(word.written) && i + 1 < text.size() &&
      text.adjacent(i + 1) && is_species_word(text.word(i + 1))) {
    return 2;
  }
  // E. coli, S. aureus: the genus by its initial, whose point the species after it shows
  if (word.written.size() == 1 && capital && i + 1 < text.size() &&
      is_species_word(text.word(i + 1))) {
    return 2;
  }
  if (is_genus_by_ending(word) || is_germ_by_ending(word.folded) || is_virus_abbreviation(word)) {
    return 1;
  }
  // herpes simple, herpes zóster
  if (COMMON_GERM_NAMES.contains(word.folded)) {
    const bool herpes_kind = word.folded == "herpes" && i + 1 < text.size() &&
                             text.adjacent(i + 1) &&
                             (text.folded(i + 1) == "simple" || text.folded(i + 1) == "zoster");
    if (word.folded == "influenza") return 1 + influenza_type_words(text, i + 1);
    return herpes_kind ? 2 : 1;
  }
  if (word.folded == "virus") {
    const std::size_t name = virus_name_words(text, i + 1);
    return name == 0 ? 0 : 1 + name;
  }
  return 0;
}

}  // namespace

std::size_t cell_type_words(const ReviewText& text, std::size_t i) {
  if (i + 2 >= text.size() || text.folded(i) != "de" || text.folded(i + 1) != "celulas" ||
      !text.adjacent(i) || !text.adjacent(i + 1) || !text.adjacent(i + 2)) {
    return 0;
  }
  std::size_t k = i + 2;
  while (k < i + 5 && k < text.size() && text.adjacent(k)) {
    const ReviewWord& word = text.word(k);
    // de células no pequeñas
    if (word.folded == "no" && k + 1 < text.size() && text.adjacent(k + 1) &&
        all_plain_letters(text.folded(k + 1))) {
      k += 2;
      continue;
    }
    // de células B grandes, de células NK
    const bool cell_letter =
        word.written.size() <= 2 && std::all_of(word.written.begin(), word.written.end(),
                                                [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!cell_letter && (NAME_PART_STOPS.contains(word.folded) || word.folded.size() < 4 ||
                         !all_plain_letters(word.folded) || starts_with_upper_case(word.written))) {
      break;
    }
    ++k;
  }
  return k == i + 2 ? 0 : k - i;
}

bool is_listed_eponym(std::string_view written) {
  return is_eponym(written) || is_eponym(written.substr(0, written.find('-')));
}

std::size_t eponym_words(const ReviewText& text, std::size_t i) {
  if (i + 1 >= text.size() || text.folded(i) != "de" || !text.adjacent(i) ||
      !text.adjacent(i + 1)) {
    return 0;
  }
  // von Willebrand, De Quervain: a particle before the name
  const auto particle = [&](std::size_t k) {
    return (text.folded(k) == "von" || text.folded(k) == "van" || text.word(k).written == "De") &&
           k + 1 < text.size() && text.adjacent(k + 1) &&
           is_listed_eponym(text.word(k + 1).written);
  };
  std::size_t k = i + 1;
  while (k < text.size() && (k == i + 1 || text.adjacent(k)) &&
         (is_listed_eponym(text.word(k).written) || particle(k))) {
    ++k;
  }
  return k == i + 1 ? 0 : k - i;
}

}  // namespace talmora::text
