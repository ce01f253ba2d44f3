#pragma once
// The clinical and drug word lists compiled into the program (UTF-8 text, one entry per
// line, "#" header lines first) and `list_lines`, the reader they are all read with.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace talmora::text {

// One embedded list: the name of its data file in libs/talmora-text/data and its bytes
// exactly as compiled in.
struct EmbeddedList {
  std::string_view file_name;
  std::string_view text;
};

inline constexpr std::size_t kTermListCount = 14;

// The fourteen clinical term lists in the order the term index loads them (list 1 first):
// anatomy, diseases, exams and procedures from the public tables, brand names, the two
// confusable-pair lists, then the hand-written lists and the active principles.
std::span<const EmbeddedList, kTermListCount> term_lists();

// The active principles of the national drug code list (the data of term list 13).
EmbeddedList drug_code_list();

// Common drug and clinical names that the drug code list lacks; no header lines.
EmbeddedList local_drug_names();

// The medicine names that are also everyday words (hierro, the brand Balance).
EmbeddedList everyday_medicine_names();

// Names that stand for one substance or exam, one group per line, TAB-separated.
EmbeddedList same_substance_names();

// "plural TAB singular" for one-word diseases, findings and exams.
EmbeddedList clinical_plurals();

// Lab symbols that are exams only before a value (Na, K, Cl).
EmbeddedList value_exam_symbols();

// The binomial names of bacteria and fungi (lists/organismos.txt): medicines only where the
// text shows one (Escherichia coli in a culture is none).
EmbeddedList organism_names();

// The dictionary's words that end like a finding (dosis, nostalgia), in lower case without
// accents: the review does not take them for one by their ending.
EmbeddedList finding_form_words();

// The words of the clinical lists that are valid spelling, generated from the lists.
EmbeddedList clinical_words();

// The entries of a list: lines split at LF, each trimmed of Unicode white space (a CR
// before the LF included); empty lines and lines that begin with "#" are skipped. The
// views point into `text`.
std::vector<std::string_view> list_lines(std::string_view text);

}  // namespace talmora::text
