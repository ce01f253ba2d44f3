/*
 * Turns the list of organism names into dictionary text, with a full and a shortened spoken form
 * for each name of two or more words.
 */
#include "talmora/text/pipeline/organisms.hpp"

#include "talmora/text/terms/term_lists.hpp"
#include "word_case.hpp"

namespace talmora::embedded {
std::string_view list_organismos();
}  // namespace talmora::embedded

namespace talmora::text {

std::string_view organism_list_text() {
  return embedded::list_organismos();
}

std::string organism_layer_text() {
  std::string layer;
  for (std::string_view name : list_lines(organism_list_text())) {
    const std::size_t blank = name.find(' ');
    if (blank == std::string_view::npos) continue;
    const std::string_view species = name.substr(blank + 1);
    const std::string initial(name.substr(0, 1));
    // "Escherichia coli" gives "escherichia coli" for the full name and "e coli" for "E. coli". If
    // two names shorten alike, the dictionary loader keeps the first.
    layer.append(lower_word(name)).append("\t").append(name).append("\n");
    layer.append(lower_word(initial)).append(" ").append(species).append("\t");
    layer.append(initial).append(". ").append(species).append("\n");
  }
  return layer;
}

}  // namespace talmora::text
