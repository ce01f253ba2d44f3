/*
 * Gathers the medicine names that double as ordinary words: the hand-written principles go in
 * first, then the brands that pass a dictionary test. Names are compared by a key folded word by
 * word, so differently spelled forms of a name can meet, while the list keeps each name as it was
 * given.
 */
#include "everyday_medicines.hpp"

#include <set>

#include "words.hpp"

namespace clinical_lists {

namespace {

std::string name_key(const std::string& name) {
  std::vector<std::string> words = split(name);
  for (std::string& word : words) word = plain_key(word);
  return join(words);
}

bool is_dictionary_phrase(const std::string& name, const Dictionary& dictionary) {
  const std::vector<std::string> words = split(name);
  // Without this test an empty name would pass the loop below untested and count as a phrase.
  if (words.empty()) return false;
  for (const std::string& word : words) {
    if (dictionary.forms_of(lower(word)).empty()) return false;
  }
  return true;
}

}  // namespace

ListFile build_everyday_medicine_list(const std::vector<std::string>& principles,
                                      const ListFile& brands,
                                      const std::vector<const ListFile*>& medicine_names,
                                      const Dictionary& dictionary) {
  // These names only hold back brands; a hand-written principle stays in the list even when it is
  // among them.
  std::set<std::string> medicines;
  for (const ListFile* list : medicine_names) {
    for (const std::string& entry : list->entries()) medicines.insert(name_key(entry));
  }
  ListFile list;
  list.file_name = "medicamentos_palabra_comun.txt";
  list.header(
      "Medicamentos cuyo nombre también es una palabra corriente del español: solo cuentan "
      "como medicamento donde el texto muestra uno (concentración, forma, dosis o verbo de "
      "prescripción).",
      LineEnd::kLf);
  list.header(
      "Primero los principios escritos a mano; luego las marcas del CUM (INVIMA, CC BY-SA "
      "4.0) cuyas palabras están todas en el diccionario es_CO de Hunspell, salvo las que "
      "también se dictan como medicamento.",
      LineEnd::kLf);
  // Shared by both loops, so a brand with the key of a principle already listed is not added
  // again.
  std::set<std::string> seen;
  for (const std::string& principle : principles) {
    if (seen.insert(name_key(principle)).second) list.entry(principle, LineEnd::kLf);
  }
  for (const std::string& line : brands.entries()) {
    // A brand line may carry its principle after a TAB; with no TAB, find gives npos and the whole
    // line is the name.
    const std::string name = line.substr(0, line.find('\t'));
    const std::string key = name_key(name);
    if (medicines.count(key) != 0 || !is_dictionary_phrase(name, dictionary)) continue;
    if (seen.insert(key).second) list.entry(name, LineEnd::kLf);
  }
  return list;
}

}  // namespace clinical_lists
