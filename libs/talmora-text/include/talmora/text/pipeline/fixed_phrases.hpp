#pragma once
// Idioms and non-clinical names whose words are never reviewed although they name body
// parts (mano de obra, planta nuclear, cadena de radio), in folded form.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "talmora/text/terms/review_text.hpp"

namespace talmora::text {

class FixedPhrases {
 public:
  // Built on first use; read-only afterwards, so shared between threads.
  static const FixedPhrases& instance();

  // The number of words of the first phrase, in the fixed order, that the folded words
  // starting at p spell; 0 when none does.
  std::size_t match(const ReviewText& text, std::size_t p) const;

 private:
  FixedPhrases();
  std::vector<std::vector<std::string_view>> phrases_;
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_first_word_;
};

}  // namespace talmora::text
