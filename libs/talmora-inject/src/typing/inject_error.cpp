/*
 * Turns the reason why typing stopped into a sentence; only a partial acceptance puts its two
 * event counts into it.
 */
#include "talmora/inject/typing/inject_error.hpp"

namespace talmora::inject {

std::string InjectError::message() const {
  switch (kind) {
    case Kind::kFocusChanged:
      return "the focused window changed; typing paused";
    case Kind::kPartiallyAccepted:
      return "the system accepted only " + std::to_string(sent) + " of " +
             std::to_string(expected) + " keyboard events";
  }
  return {};
}

}  // namespace talmora::inject
