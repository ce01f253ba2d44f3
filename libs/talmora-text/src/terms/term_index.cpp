#include "talmora/text/terms/term_index.hpp"

#include <algorithm>

#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/phonetic_key.hpp"
#include "talmora/text/terms/inflect_term.hpp"
#include "talmora/text/terms/term_key.hpp"
#include "talmora/text/terms/term_vocabulary.hpp"

namespace talmora::text {

namespace {

constexpr auto kSaltWords = sorted_words(std::to_array<std::string_view>(
    {"sodico",      "sodica",    "potasico",     "potasica",     "calcico",       "calcica",
     "magnesico",   "magnesica", "clorhidrato",  "hidrocloruro", "diclorhidrato", "sulfato",
     "fosfato",     "acetato",   "citrato",      "maleato",      "tartrato",      "succinato",
     "besilato",    "mesilato",  "bromhidrato",  "dihidrato",    "monohidrato",   "trihidrato",
     "hemihidrato", "base",      "anhidro",      "anhidra",      "sal",           "de",
     "del",         "fumarato",  "valerato",     "propionato",   "dipropionato",  "bitartrato",
     "lactato",     "gluconato", "hidrobromuro", "monosodico",   "disodico",      "trometamol",
     "lisina",      "bromuro"}));
static_assert(all_distinct(kSaltWords));
constexpr WordSet SALT_WORDS{kSaltWords};

constexpr auto kModifierStopWords = sorted_words(std::to_array<std::string_view>(
    {"y", "a", "o", "de", "la", "el", "al", "en", "del", "las", "los", "con"}));
static_assert(all_distinct(kModifierStopWords));
constexpr WordSet MODIFIER_STOP_WORDS{kModifierStopWords};

void insert_term(TermIndex& index, const TermKey& key, TermKind kind) {
  if (key.empty()) return;
  index.terms.insert_or_assign(key, kind);
  if (key.word_count() > index.max_term_words) index.max_term_words = key.word_count();
  if (key.word_count() > 1) {
    const std::vector<std::string_view> words = key.words();
    TermKey prefix;
    for (std::size_t n = 0; n + 1 < words.size(); ++n) {
      prefix.push_word(words[n]);
      index.term_prefixes.insert_or_assign(prefix, 1);
    }
  }
}

void insert_term_lines(TermIndex& index, const std::vector<std::string_view>& lines,
                       TermKind kind) {
  for (const std::string_view line : lines) insert_term(index, TermKey::of_text(line), kind);
}

std::string joined_words(const TermKey& key) {
  std::string joined;
  for (const std::string_view word : key.words()) {
    if (!joined.empty()) joined.push_back(' ');
    joined += word;
  }
  return joined;
}

// The official lists may carry a TAB and a note after the name (the medicine brands carry
// their active principle there); only the part before the TAB is a term.
void insert_lines_before_tab(TermIndex& index, const std::vector<std::string_view>& lines,
                             TermKind kind) {
  for (const std::string_view line : lines) {
    insert_term(index, TermKey::of_text(line.substr(0, line.find('\t'))), kind);
  }
}

// "name TAB name" lines: each name is filed under the other, both ways, in list order.
// Lines without a TAB carry no pair. Returns the pairs read, for callers that need them.
std::vector<std::pair<std::string_view, std::string_view>> read_confusable_pairs(
    const std::vector<std::string_view>& lines, TermKeyMap<std::vector<std::string>>& into) {
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  for (const std::string_view line : lines) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view a = base::trim_white_space(line.substr(0, tab));
    const std::string_view b = base::trim_white_space(line.substr(tab + 1));
    into[fold_word(a)].emplace_back(b);
    into[fold_word(b)].emplace_back(a);
    pairs.emplace_back(a, b);
  }
  return pairs;
}

bool is_combination(std::string_view line) {
  return line.find(" y ") != std::string_view::npos || line.find(" mas ") != std::string_view::npos;
}

// The folded words of a name joined by single spaces: the form the look-alike search and
// the substance map compare.
std::string folded_name(std::string_view text) {
  return joined_words(TermKey::of_text(text));
}

std::uint32_t substance_of_folded(const TermIndex& index, const std::string& folded) {
  const auto found = index.substances.find(folded);
  return found == index.substances.end() ? 0 : found->second;
}

// A plural and its singular, folded; both are single words.
struct FoldedPlural {
  std::string plural;
  std::string singular;
};

std::vector<FoldedPlural> fold_plurals(const std::vector<std::string_view>& lines) {
  std::vector<FoldedPlural> plurals;
  plurals.reserve(lines.size());
  for (const std::string_view line : lines) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    plurals.push_back({fold_word(base::trim_white_space(line.substr(0, tab))),
                       fold_word(base::trim_white_space(line.substr(tab + 1)))});
  }
  return plurals;
}

// Each line of the substance list names one substance or exam, and a plural is the exam
// or finding of its singular: their names share a number.
void read_substances(TermIndex& index, const TermLists& lists,
                     const std::vector<FoldedPlural>& plurals) {
  std::uint32_t substance = 0;
  for (std::string_view line : lists.same_substances) {
    ++substance;
    while (!line.empty()) {
      const std::size_t tab = std::min(line.find('\t'), line.size());
      if (std::string name = folded_name(line.substr(0, tab)); !name.empty()) {
        index.substances.insert_or_assign(std::move(name), substance);
      }
      line.remove_prefix(std::min(tab + 1, line.size()));
    }
  }
  for (const FoldedPlural& plural : plurals) {
    const auto [singular, fresh] = index.substances.try_emplace(plural.singular, substance + 1);
    if (fresh) ++substance;
    index.substances.try_emplace(plural.plural, singular->second);
  }
}

TermKey one_word_key(const std::string& folded) {
  TermKey key;
  key.push_word(folded);
  return key;
}

// A plural takes the kind of its singular, unless the lists gave it one of its own.
void add_plurals(TermIndex& index, const std::vector<FoldedPlural>& plurals) {
  for (const FoldedPlural& plural : plurals) {
    const TermKind* kind = index.terms.find(one_word_key(plural.singular));
    const TermKey key = one_word_key(plural.plural);
    if (kind != nullptr && index.terms.find(key) == nullptr) insert_term(index, key, *kind);
  }
}

void add_value_exams(TermIndex& index, const std::vector<std::string_view>& lines) {
  for (const std::string_view line : lines) {
    const TermKey key = TermKey::of_text(line);
    if (key.word_count() != 1 || index.terms.find(key) != nullptr) continue;
    insert_term(index, key, TermKind::kExamen);
    index.value_exams.insert(fold_word(line));
  }
}

// An active principle written with a salt (cefadroxilo monohidrato, acetato de aluminio)
// is also a medicine under its bare name, which is what the look-alike search compares.
void add_medicine_lines(TermIndex& index, const std::vector<std::string_view>& lines) {
  for (const std::string_view line : lines) {
    if (is_combination(line)) continue;
    insert_term(index, TermKey::of_text(line), TermKind::kMedicamento);
    std::string_view bare;
    int kept = 0;
    for (const std::string_view word : base::split_words(line)) {
      if (SALT_WORDS.contains(fold_word(word))) continue;
      bare = word;
      ++kept;
    }
    if (kept != 1) continue;
    std::string folded = fold_word(bare);
    TermKey key;
    key.push_word(folded);
    index.terms.insert_or_assign(key, TermKind::kMedicamento);
    const std::uint32_t substance = substance_of_folded(index, folded);
    index.drug_look_alikes.push_back({base::to_u32(folded), phonetic_key(bare), std::string(bare),
                                      TermKind::kMedicamento, substance});
  }
}

void add_exam_lines(TermIndex& index, const std::vector<std::string_view>& lines, TermKind kind) {
  for (const std::string_view line : lines) {
    const TermKey key = TermKey::of_text(line);
    if (const TermKind* listed = index.terms.find(key);
        listed && *listed == TermKind::kEnfermedad) {
      index.tested_diseases.insert_or_assign(key, TermKind::kEnfermedad);
    }
    insert_term(index, key, kind);
    const std::string folded = joined_words(key);
    index.exam_look_alikes.push_back({base::to_u32(folded), phonetic_key(line), std::string(line),
                                      kind, substance_of_folded(index, folded)});
  }
}

// Made only of letters (ASCII, or alphabetic from U+00AA up) and at least four of them.
bool is_modifier_word(std::string_view word) {
  const std::u32string chars = base::to_u32(word);
  if (chars.size() < 4) return false;
  for (const char32_t c : chars) {
    const bool ascii_letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    if (!ascii_letter && !(c >= 0xAA && base::is_alphabetic(c))) return false;
  }
  return true;
}

void collect_anatomy_words(TermIndex& index) {
  for (const auto& [key, kind] : index.terms) {
    if (kind != TermKind::kAnatomia) continue;
    const std::vector<std::string_view> words = TermKey::words_of(key);
    if (words.size() == 1) {
      const std::string_view word = words.front();
      if (base::count_chars(word) >= 5 && !AMBIGUOUS_ANATOMY_WORDS.contains(word) &&
          !BROAD_REGION_WORDS.contains(word)) {
        index.anatomy_nouns.emplace(word);
        index.anatomy_noun_openings.set(static_cast<unsigned char>(word[0]) << 8 |
                                        static_cast<unsigned char>(word[1]));
      }
      continue;
    }
    for (std::size_t i = 1; i < words.size() && !MODIFIER_STOP_WORDS.contains(words[i]); ++i) {
      if (!is_modifier_word(words[i])) continue;
      index.anatomy_modifiers.emplace(words[i]);
      for (auto& form : inflect_term(words[i])) index.anatomy_modifiers.insert(std::move(form));
    }
  }
  for (const std::string_view word : LATERALITY_WORDS) index.anatomy_modifiers.emplace(word);
}

// Only names that the lists made medicines need the text to show one. A medicine that the
// exam lists name too is a measured value before a number; an everyday one is an exam
// where the text shows no medicine.
void mark_medicines(TermIndex& index, const TermLists& lists) {
  // an organism is read whole, so that its species (tuberculosis) is no disease, and is
  // what an exam looks for (prueba de ureasa para Helicobacter pylori)
  for (const std::string_view line : lists.organisms) {
    const TermKey key = TermKey::of_text(line);
    if (index.terms.find(key) == nullptr) insert_term(index, key, TermKind::kMedicamento);
  }
  for (const auto* names : {&lists.everyday_medicines, &lists.organisms}) {
    for (const std::string_view line : *names) {
      const TermKey key = TermKey::of_text(line);
      const TermKind* kind = index.terms.find(key);
      if (kind == nullptr || *kind != TermKind::kMedicamento) continue;
      index.everyday_medicines.insert_or_assign(key, std::nullopt);
    }
  }
  for (const auto* exams : {&lists.official_exams, &lists.exams}) {
    for (const std::string_view line : *exams) {
      const TermKey key = TermKey::of_text(line.substr(0, line.find('\t')));
      const TermKind* kind = index.terms.find(key);
      if (kind == nullptr || *kind != TermKind::kMedicamento) continue;
      index.measured_medicines.insert_or_assign(key, TermKind::kExamen);
      if (auto* everyday = index.everyday_medicines.find(key)) *everyday = TermKind::kExamen;
    }
  }
}

// Room for every key the lists can give, so that the keys are never copied while the
// index grows. A line's key is never longer than the line and a closing separator; a pair
// line gives two names, a medicine line may give its bare name too.
void reserve_terms(TermIndex& index, const TermLists& lists) {
  std::size_t keys = 0;
  std::size_t bytes = 0;
  const auto add = [&](const std::vector<std::string_view>& lines, std::size_t keys_per_line) {
    for (const std::string_view line : lines) {
      keys += keys_per_line;
      bytes += keys_per_line * (line.substr(0, line.find('\t')).size() + 1);
    }
  };
  for (const auto* names :
       {&lists.body_parts, &lists.official_diseases, &lists.official_exams,
        &lists.official_procedures, &lists.medicine_brands, &lists.anatomy, &lists.dictated_anatomy,
        &lists.diseases, &lists.exams, &lists.procedures}) {
    add(*names, 1);
  }
  for (const std::string_view line : lists.drug_pairs) {
    keys += 2;
    bytes += line.size() + 1;
  }
  add(lists.active_principles, 2);
  add(lists.common_medicines, 2);
  add(lists.plurals, 1);
  add(lists.value_exams, 1);
  add(lists.organisms, 1);
  index.terms.reserve(keys, bytes);
}

}  // namespace

TermIndex build_term_index(const TermLists& lists) {
  TermIndex index;
  reserve_terms(index, lists);
  const std::vector<FoldedPlural> plurals = fold_plurals(lists.plurals);
  read_substances(index, lists, plurals);
  insert_lines_before_tab(index, lists.body_parts, TermKind::kAnatomia);
  insert_lines_before_tab(index, lists.official_diseases, TermKind::kEnfermedad);
  insert_lines_before_tab(index, lists.official_exams, TermKind::kExamen);
  insert_lines_before_tab(index, lists.official_procedures, TermKind::kProcedimiento);
  insert_lines_before_tab(index, lists.medicine_brands, TermKind::kMedicamento);

  read_confusable_pairs(lists.exam_pairs, index.exam_confusables);
  for (const auto& [a, b] : read_confusable_pairs(lists.drug_pairs, index.drug_confusables)) {
    // each name is one key, even one that holds a blank
    for (const std::string_view name : {a, b}) {
      TermKey key;
      key.push_word(fold_word(name));
      index.terms.insert_or_assign(std::move(key), TermKind::kMedicamento);
    }
  }

  insert_term_lines(index, lists.anatomy, TermKind::kAnatomia);
  insert_term_lines(index, lists.dictated_anatomy, TermKind::kAnatomia);
  insert_term_lines(index, lists.diseases, TermKind::kEnfermedad);
  add_exam_lines(index, lists.exams, TermKind::kExamen);
  add_exam_lines(index, lists.procedures, TermKind::kProcedimiento);
  add_medicine_lines(index, lists.active_principles);
  add_medicine_lines(index, lists.common_medicines);
  add_plurals(index, plurals);
  add_value_exams(index, lists.value_exams);

  mark_medicines(index, lists);
  collect_anatomy_words(index);
  return index;
}

std::uint32_t substance_of(const TermIndex& index, std::string_view written) {
  return substance_of_folded(index, folded_name(written));
}

}  // namespace talmora::text
