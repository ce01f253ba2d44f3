#include "talmora/text/pipeline/scales.hpp"

#include <string>
#include <unordered_set>

#include "talmora/text/terms/term_lists.hpp"
#include "word_case.hpp"

namespace talmora::embedded {
std::string_view list_escalas();
}  // namespace talmora::embedded

namespace talmora::text {

std::string_view scale_list_text() {
  return embedded::list_escalas();
}

bool is_graded_scale(std::string_view lower) {
  static const auto names = [] {
    std::unordered_set<std::string> set;
    for (std::string_view line : list_lines(scale_list_text())) set.insert(lower_word(line));
    return set;
  }();
  return names.contains(std::string(lower));
}

}  // namespace talmora::text
