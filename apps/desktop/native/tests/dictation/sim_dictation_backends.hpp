#pragma once
// Dictation backends over the sim desktop, for tests and benchmarks of the whole
// program: one editor in front with an empty text field, a sim microphone and a
// keyboard hook that only the test presses.

#include <memory>

#include "talmora/desktop/dictation/dictation_host.hpp"
#include "talmora/platform/sim/sim_audio_host.hpp"
#include "talmora/platform/sim/sim_desktop.hpp"
#include "talmora/platform/sim/sim_keyboard_hook.hpp"

namespace talmora::desktop::test_support {

inline DictationBackends sim_dictation_backends() {
  using namespace platform::sim;
  auto desktop = std::make_unique<SimDesktop>();
  desktop->add_window(SimWindow{1, 100, "gedit", platform::Elevation::kNo, {0, 0, 400, 300}});
  desktop->focus(1);
  DictationBackends backends;
  backends.keys = std::make_unique<SimKeyInjector>(*desktop);
  backends.audio = std::make_unique<SimAudioHost>();
  backends.keyboard_hook =
      [](platform::KeyboardHookSink& sink, platform::KeyboardHookOptions options,
         base::Clock& clock) -> base::Result<std::unique_ptr<platform::KeyboardHook>> {
    return std::unique_ptr<platform::KeyboardHook>(
        std::make_unique<SimKeyboardHook>(sink, options, clock));
  };
  backends.foreground = std::move(desktop);
  return backends;
}

}  // namespace talmora::desktop::test_support
