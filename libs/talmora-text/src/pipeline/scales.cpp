/*
 * Tells whether a lower-case word is in the embedded scale list, which is read once, on the first
 * call, and then kept.
 */
#include "talmora/text/pipeline/scales.hpp"

#include "list_words.hpp"

namespace talmora::embedded {
std::string_view list_escalas();
}  // namespace talmora::embedded

namespace talmora::text {

std::string_view scale_list_text() {
  return embedded::list_escalas();
}

bool is_graded_scale(std::string_view lower) {
  static const ListWords names(scale_list_text());
  return names.may_hold(lower) && names.contains(lower);
}

}  // namespace talmora::text
