#pragma once
// Typing into whatever application has the keyboard focus, as synthetic key events
// marked as this program's own. Line feeds are typed as Enter and tabs as Tab.
// Callable from any worker thread (each injector serialises its own calls); never
// from the window thread, since typing waits for the target to take the keys.

#include <cstddef>
#include <string_view>

#include "talmora/base/result.hpp"

namespace talmora::platform {

struct TypingReport {
  size_t sent = 0;      // characters (code points) delivered
  size_t expected = 0;  // characters asked for
};

class KeyInjector {
 public:
  virtual ~KeyInjector() = default;
  // Lifts every modifier key (Ctrl, Shift, Alt, Super, AltGr) that is down, so the
  // typed characters do not turn into shortcuts.
  virtual base::Status release_modifiers() = 0;
  // Types the UTF-8 text. On failure the error says why; `sent` tells how much
  // reached the application (it is never retyped).
  virtual base::Result<TypingReport> type_text(std::string_view utf8) = 0;
};

}  // namespace talmora::platform
