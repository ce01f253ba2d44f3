/*
 * Derives plurals from the one-word entries of the lists, keeping those that no list entry or
 * everyday word already covers. A first pass gathers the plain keys of everything known, and a
 * second forms and filters the plurals. The passes stay apart because a plural made from one list
 * may be an entry of a later one.
 */
#include "clinical_plurals.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "words.hpp"

namespace clinical_lists {

ListFile build_plural_list(const std::vector<const ListFile*>& lists,
                           const std::vector<std::string>& everyday) {
  std::set<std::string> entries;
  for (const std::string& word : everyday) entries.insert(plain_key(word));
  for (const ListFile* list : lists) {
    for (const std::string& entry : list->entries()) {
      // Without a tab, find returns npos and substr keeps the whole line.
      entries.insert(plain_key(entry.substr(0, entry.find('\t'))));
    }
  }
  std::map<std::string, std::string> plurals;  // plural -> singular
  for (const ListFile* list : lists) {
    for (const std::string& line : list->entries()) {
      const std::string written = line.substr(0, line.find('\t'));
      // an abbreviation (TAC, INR, EKG) is written the same for many
      if (std::count_if(written.begin(), written.end(),
                        [](char c) { return c >= 'A' && c <= 'Z'; }) >= 2) {
        continue;
      }
      const std::string entry = lower(written);
      if (split(entry).size() != 1 || !is_spanish_letters(entry)) continue;
      // Words in -s or -x are taken as already plural or unchanging, such as crisis and tórax.
      if (entry.ends_with('s') || entry.ends_with('x')) continue;
      const std::string many = plural(entry);
      if (many == entry || entries.count(plain_key(many)) != 0) continue;
      // When two singulars give the same plural, emplace keeps the first, so the order of the
      // lists decides.
      plurals.emplace(many, entry);
    }
  }
  ListFile list;
  list.file_name = "plurales_clinicos.txt";
  list.header(
      "Plurales de las enfermedades, hallazgos, exámenes y procedimientos de una palabra "
      "(hemocultivos, adenopatías, biopsias): el plural es término como su singular. Formato: "
      "plural TAB singular.",
      LineEnd::kLf);
  list.header(
      "Fuente: las listas de enfermedades (CIE-10 de SISPRO y la lista frecuente), de "
      "exámenes (CUPS y la lista diagnóstica) y de procedimientos (CUPS y la lista de uso "
      "diario); reglas del plural del español.",
      LineEnd::kLf);
  list.header(
      "Regla: se omiten las siglas (TAC, INR), los plurales que ya son entrada de las listas "
      "y los de hand/plurales_corrientes.txt, cuyo sentido corriente va primero (gotas, comas).",
      LineEnd::kLf);
  for (const auto& [many, one] : plurals) list.entry(many + "\t" + one, LineEnd::kLf);
  return list;
}

}  // namespace clinical_lists
