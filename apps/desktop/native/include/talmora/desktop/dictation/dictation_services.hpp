#pragma once
// What the dictation controller and its sessions and writers work through besides the
// App: the desktop they type into, the microphone, the keyboard hook, the bubble and
// review windows, the LanguageTool slot, the tray and the access token. The program
// fills it from its linux backends (DictationHost); tests fill it from the sim ones.
// Everything pointed to must outlive the controller thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "talmora/base/secret.hpp"
#include "talmora/core/hotkey/hotkey_listener.hpp"
#include "talmora/desktop/shell/tray_state.hpp"
#include "talmora/inject/desktop.hpp"
#include "talmora/nube/vad/silero_voice_detector.hpp"
#include "talmora/nube/vad/voice_detector.hpp"
#include "talmora/platform/audio_capture.hpp"
#include "talmora/text/spelling/speller.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace talmora::desktop {

class Bubble;
class ReviewOverlay;
class Sidecar;

struct DictationServices {
  inject::Desktop desktop;
  platform::AudioHost* audio = nullptr;
  core::KeyboardHookFactory keyboard_hook;
  Bubble* bubble = nullptr;         // none: no bubble is shown
  ReviewOverlay* review = nullptr;  // none: terms are counted but not marked
  Sidecar* sidecar = nullptr;       // none: no accent check
  std::function<std::optional<base::Secret>()> access_token = [] { return std::nullopt; };
  std::function<void(TrayState)> set_tray = [](TrayState) {};
  // The lower-case file name of the program's own executable; none when unknown.
  std::optional<std::string> own_executable;
  // Built once at the controller's start; tests may give small ones.
  std::function<std::shared_ptr<const text::Speller>()> make_speller = [] {
    return text::build_speller();
  };
  std::function<text::TermIndex()> make_term_index = [] { return text::build_term_index(); };
  // Finds the speech in a dictation's audio; had once at the controller's start, where
  // an error (the model missing or damaged) gives engineFailed with its text.
  std::function<base::Result<std::shared_ptr<const nube::VoiceDetector>>()> voice_detector =
      nube::default_voice_detector;
};

}  // namespace talmora::desktop
