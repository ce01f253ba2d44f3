/*
 * Gathers the X11, AT-SPI and PulseAudio parts into one DictationBackends. If the foreground query
 * or the key injector fails, the first message is kept in failure and the rest is still built;
 * DictationHost::start then declines to run.
 */
#include "talmora/desktop/dictation/linux_dictation_backends.hpp"

#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::desktop {

namespace lb = platform::linux_backend;

DictationBackends linux_dictation_backends() {
  DictationBackends b;
  if (auto foreground = lb::create_x11_foreground_query(); foreground.ok()) {
    b.foreground = std::move(foreground.value());
  } else {
    b.failure = foreground.error().message;
  }
  if (auto keys = lb::create_x11_key_injector(); keys.ok()) {
    b.keys = std::move(keys.value());
  } else if (!b.failure) {
    b.failure = keys.error().message;
  }
  lb::ForegroundProcess front;
  if (b.foreground) {
    // Captures a raw pointer. Moving b does not move the object behind it, but the callback must
    // not be called once foreground has been destroyed.
    front = [foreground = b.foreground.get()]() -> std::optional<int64_t> {
      auto window = foreground->foreground_window();
      return window ? window->process_id : std::nullopt;
    };
  }
  // An error here is not written to failure, since dictation can start without accessibility.
  if (auto accessibility = lb::create_atspi_accessibility(std::chrono::milliseconds(1500), front);
      accessibility.ok()) {
    b.accessibility = std::move(accessibility.value());
  }
  b.audio = lb::create_pulse_audio_host();
  b.keyboard_hook = [](platform::KeyboardHookSink& sink, platform::KeyboardHookOptions options,
                       base::Clock& clock) {
    return lb::start_x11_keyboard_hook(sink, options, clock);
  };
  return b;
}

}  // namespace talmora::desktop
