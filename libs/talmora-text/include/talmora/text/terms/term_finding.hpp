#pragma once
// One clinical term that a physician should check, as the term review reports it.

#include <cstddef>
#include <string>
#include <vector>

#include "talmora/text/terms/term_kind.hpp"

namespace talmora::text {

struct TermFinding {
  // The reviewed text's characters from start_char to end_char, exactly as written there.
  std::string text;
  // Look-alike names that could have been meant; only medicines, exams and procedures
  // carry any.
  std::vector<std::string> confusable;
  // Character offsets (Unicode scalar values) into the reviewed text, end exclusive.
  std::size_t start_char = 0;
  std::size_t end_char = 0;
  TermKind kind = TermKind::kMedicamento;

  friend bool operator==(const TermFinding&, const TermFinding&) = default;
};

}  // namespace talmora::text
