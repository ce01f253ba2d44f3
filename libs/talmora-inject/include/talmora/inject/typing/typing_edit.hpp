#pragma once
// The text that one typing job sends to the caret of another application.

#include <string>

namespace talmora::inject {

struct TypingEdit {
  std::string text;  // UTF-8

  bool operator==(const TypingEdit&) const = default;
};

}  // namespace talmora::inject
