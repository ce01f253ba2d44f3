#include "clinical_words.hpp"

#include <map>
#include <set>

#include "talmora/base/unicode.hpp"
#include "words.hpp"

namespace clinical_lists {
namespace {

// Roman numerals written in lower case (factor viii, estadio iiia) are not words.
bool is_roman_numeral(const std::string& w) {
  std::size_t n = w.size();
  if (n > 1 && (w.back() == 'a' || w.back() == 'b')) --n;
  return w.find_first_not_of("ivxlcdm") >= n;
}

}  // namespace

ListFile build_clinical_words(const std::vector<const ListFile*>& term_lists,
                              const Dictionary& dictionary,
                              const std::vector<std::string>& plain_words) {
  // Plain keys of the words the lists write with an accent or ñ: the same letters without
  // them elsewhere in the lists are a misspelling of that word (acetilcisteina).
  std::set<std::string> marked_keys;
  for (const ListFile* list : term_lists) {
    for (const std::string& entry : list->entries()) {
      for (const std::string& piece : split(entry)) {
        if (has_marked_letter(piece)) marked_keys.insert(plain_key(piece));
      }
    }
  }
  // Spellings by plain key, counted: of two accented spellings of one word (rubéola,
  // rubeóla) the lists' more frequent one is kept.
  std::map<std::string, std::map<std::string, int>> spellings;
  for (const ListFile* list : term_lists) {
    for (const std::string& entry : list->entries()) {
      for (const std::string& piece : split(entry)) {
        const std::string w = lower(piece);
        if (!has_marked_letter(w) && marked_keys.count(plain_key(w)) != 0) continue;
        if (!is_spanish_letters(w) || talmora::base::count_chars(w) < 3 || count_acute(w) > 1) {
          continue;
        }
        if (dictionary.accepts(w) || !dictionary.forms_of(w).empty() || is_roman_numeral(w) ||
            dictionary.is_glued_typo(w)) {
          continue;
        }
        ++spellings[plain_key(w)][w];
      }
    }
  }
  std::set<std::string> words;
  for (const auto& [key, counted] : spellings) {
    const std::pair<const std::string, int>* best = nullptr;
    for (const auto& entry : counted) {
      if (best == nullptr || entry.second > best->second) best = &entry;
    }
    words.insert(best->first);
  }
  for (const std::string& word : plain_words) {
    const std::string w = lower(word);
    if (!dictionary.accepts(w)) words.insert(w);
  }
  ListFile list;
  list.file_name = "palabras_clinicas.txt";
  list.header("Palabras de las listas clínicas que son ortografía válida (ADR 0012).",
              LineEnd::kLf);
  list.header(
      "Generada por tools/clinical-lists a partir de las listas de términos clínicos (las que "
      "el diccionario es_CO no conoce); no se edita a mano.",
      LineEnd::kLf);
  for (const std::string& w : words) list.entry(w, LineEnd::kLf);
  return list;
}

}  // namespace clinical_lists
