/*
 * Builds the code word list once, on first use, and returns the same object afterwards.
 */
#include "code_words.hpp"

namespace talmora::embedded {
std::string_view list_palabras_de_codigo();
}  // namespace talmora::embedded

namespace talmora::text {

const ListWords& code_words() {
  static const ListWords words(embedded::list_palabras_de_codigo());
  return words;
}

}  // namespace talmora::text
