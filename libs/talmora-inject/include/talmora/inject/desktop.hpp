#pragma once
// The desktop services that typing and caret location work through: what is in
// front, the focused element and its text, the key injector and the clock for pauses.
// The program passes its linux backends; tests pass the sim desktop. The services must
// outlive every target and range made over them.

#include "talmora/base/clock.hpp"
#include "talmora/platform/accessibility.hpp"
#include "talmora/platform/foreground.hpp"
#include "talmora/platform/key_injector.hpp"

namespace talmora::inject {

struct Desktop {
  platform::ForegroundQuery* foreground = nullptr;
  platform::Accessibility* accessibility = nullptr;
  platform::KeyInjector* keys = nullptr;
  base::Clock* clock = &base::system_clock();
};

}  // namespace talmora::inject
