/*
 * Turns the dictionary's words with a clinical ending into a list, so that a later check by ending
 * can tell them from clinical terms. The search itself is left to the dictionary, and its order of
 * words is kept.
 */
#include "finding_forms.hpp"

#include "words.hpp"

namespace clinical_lists {

ListFile build_finding_form_words(const Dictionary& dictionary,
                                  const std::vector<std::string>& endings) {
  std::vector<std::string> plain_endings;
  // The dictionary is searched by plain words, so an ending written with an accent has to be
  // folded the same way first.
  for (const std::string& ending : endings) plain_endings.push_back(plain_key(ending));
  ListFile list;
  list.file_name = "palabras_con_terminacion_clinica.txt";
  list.header(
      "Palabras y nombres del diccionario es_CO de Hunspell que terminan como una enfermedad o un "
      "hallazgo (lists/terminaciones_de_hallazgo.txt), un procedimiento, un examen "
      "(lists/terminaciones_de_procedimiento.txt) o un medicamento "
      "(lists/terminaciones_de_medicamento.txt): la revisión no señala una palabra por su "
      "terminación cuando está aquí.",
      LineEnd::kLf);
  list.header(
      "Fuente: diccionario es_CO (RLA-ES 2.8, GPL-3.0 / LGPL-3.0 / MPL-1.1), expandido con "
      "unmunch; en minúscula, sin tildes.",
      LineEnd::kLf);
  for (const std::string& word : dictionary.plain_words_ending_in(plain_endings)) {
    list.entry(word, LineEnd::kLf);
  }
  return list;
}

}  // namespace clinical_lists
