#pragma once
// Why typing stopped before the end of the text.

#include <cstdint>
#include <string>

namespace talmora::inject {

struct InjectError {
  enum class Kind { kFocusChanged, kPartiallyAccepted };
  Kind kind = Kind::kFocusChanged;
  uint32_t sent = 0;      // kPartiallyAccepted: key events the system took
  uint32_t expected = 0;  // kPartiallyAccepted: key events it was given

  static InjectError focus_changed() { return {}; }
  static InjectError partially_accepted(uint32_t sent, uint32_t expected) {
    return {Kind::kPartiallyAccepted, sent, expected};
  }
  // "the focused window changed; typing paused", or "the system accepted only S of E
  // keyboard events".
  std::string message() const;

  bool operator==(const InjectError&) const = default;
};

}  // namespace talmora::inject
