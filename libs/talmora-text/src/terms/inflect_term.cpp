/*
 * Derives gender and number forms from the ending alone: "hepatico" or "hepaticas" gives all four,
 * itself included.
 */
#include "talmora/text/terms/inflect_term.hpp"

namespace talmora::text {

std::vector<std::string> inflect_term(std::string_view folded) {
  auto four_forms = [](std::string_view stem) {
    const std::string s(stem);
    return std::vector<std::string>{s + "o", s + "a", s + "os", s + "as"};
  };
  if (folded.ends_with("os") || folded.ends_with("as")) {
    return four_forms(folded.substr(0, folded.size() - 2));
  }
  if (folded.ends_with('o') || folded.ends_with('a')) {
    return four_forms(folded.substr(0, folded.size() - 1));
  }
  // Only the plural is returned here, without the input: "cervical" gives "cervicales". Other
  // endings give an empty list.
  if (folded.ends_with('l') || folded.ends_with('r')) return {std::string(folded) + "es"};
  return {};
}

}  // namespace talmora::text
