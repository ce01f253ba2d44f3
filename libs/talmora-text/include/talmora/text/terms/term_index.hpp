#pragma once
// The read-only knowledge base of the clinical term review: which word sequences name
// medicines, diseases, body parts, exams and procedures, which names are confused with
// which, and which words extend an anatomical name. Built once, then shared between
// threads without a lock (its look-alike memo keeps a lock of its own).

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "talmora/base/text_hash.hpp"
#include "talmora/text/terms/look_alike_memo.hpp"
#include "talmora/text/terms/term_key.hpp"
#include "talmora/text/terms/term_kind.hpp"
#include "talmora/text/terms/term_kind_map.hpp"

namespace talmora::text {

// One candidate of the look-alike search.
struct LookAlikeName {
  std::u32string folded_chars;  // the folded words joined by single spaces
  std::string phonetic;         // phonetic_key of the name as written
  std::string written;          // the name as written in its list
  TermKind kind = TermKind::kMedicamento;
  std::uint32_t substance = 0;  // names of one substance or exam share it; 0 for none
};

template <typename Value>
using TermKeyMap = std::unordered_map<std::string, Value, base::TextHash, std::equal_to<>>;
using TermWordSet = std::unordered_set<std::string, base::TextHash, std::equal_to<>>;

struct TermIndex {
  std::vector<LookAlikeName> drug_look_alikes;
  std::vector<LookAlikeName> exam_look_alikes;
  TermKindMap terms;
  // Folded name -> the names it is confused with, as written in the pair list.
  TermKeyMap<std::vector<std::string>> drug_confusables;
  TermKeyMap<std::vector<std::string>> exam_confusables;
  // Medicines named by everyday words (Balance, Meta, hierro): a medicine only where the
  // text shows one. The value is the kind the name has otherwise: examen for a name that
  // is also an exam (sodio), none for a name to leave out (el hierro de la ventana).
  TermMap<std::optional<TermKind>> everyday_medicines;
  // Folded names (words joined by single spaces) -> their substance, for the names that
  // stand for one substance or exam (atorvastatin, atorvastatina).
  TermKeyMap<std::uint32_t> substances;
  // Folded lab symbols that are exams only before a value (Na 135); alone they are letters.
  TermWordSet value_exams;
  // Medicines that the exam lists name too (albúmina): before a value that is no dose they
  // are the measured value.
  TermKindMap measured_medicines;
  // Exams that the disease lists name too (VIH): the disease unless the text asks for the test.
  TermKindMap tested_diseases;
  TermWordSet anatomy_modifiers;
  TermWordSet anatomy_nouns;
  // The first two bytes of each anatomy noun, as bit (first << 8 | second): a stem that opens
  // otherwise is no noun's whatever ending follows.
  std::bitset<65536> anatomy_noun_openings;
  std::size_t max_term_words = 1;
  // The first words (one fewer or more) of each term of two or more words: the scan reads on
  // past a word only while the words so far may begin a longer term.
  TermMap<std::uint8_t> term_prefixes;
  // Look-alike answers of earlier reviews; the one part that changes, under its own lock.
  LookAlikeMemo look_alike_memo;
};

// The fourteen clinical lists as their lines (trimmed; blank and "#" lines already left
// out), in the order in which they are loaded, and the everyday medicine names. The views must live
// through the build.
struct TermLists {
  std::vector<std::string_view> body_parts;           // anatomia
  std::vector<std::string_view> official_diseases;    // enfermedad
  std::vector<std::string_view> official_exams;       // examen
  std::vector<std::string_view> official_procedures;  // procedimiento
  std::vector<std::string_view> medicine_brands;      // brand, or brand TAB principle
  std::vector<std::string_view> exam_pairs;           // name TAB name
  std::vector<std::string_view> drug_pairs;           // name TAB name
  std::vector<std::string_view> anatomy;              // anatomia
  std::vector<std::string_view> dictated_anatomy;     // anatomia
  std::vector<std::string_view> diseases;             // enfermedad
  std::vector<std::string_view> exams;                // examen
  std::vector<std::string_view> procedures;           // procedimiento
  std::vector<std::string_view> active_principles;    // medicamento
  std::vector<std::string_view> common_medicines;     // medicamento
  // Medicine names that are also everyday words; they must be medicines of the lists above.
  std::vector<std::string_view> everyday_medicines;
  // Names of one substance or exam, TAB-separated on one line.
  std::vector<std::string_view> same_substances;
  // "plural TAB singular": the plural is a term of its singular's kind.
  std::vector<std::string_view> plurals;
  // Lab symbols that are exams only before a value.
  std::vector<std::string_view> value_exams;
  // Organisms by genus and species: no term unless the text gives one as a medicine.
  std::vector<std::string_view> organisms;
};

// Builds the index from the given lists. A term in several lists takes the kind of the
// last list that holds it.
TermIndex build_term_index(const TermLists& lists);

// Builds the index from the clinical lists compiled into the program.
TermIndex build_term_index();

// The substance of a name as written (0 for a name that shares it with no other).
std::uint32_t substance_of(const TermIndex& index, std::string_view written);

}  // namespace talmora::text
