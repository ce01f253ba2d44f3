#pragma once
// The global shortcut listener: turns the chord into Pressed, Released and Cancel
// events over a platform keyboard hook, hiding the chord keys from the desktop while
// the chord is recognised and replaying a key that turns out not to belong to one.
//
// start_hotkey_listener starts the hook thread and waits (on `clock`) at most 5 s for
// it to report that the hook is in place. Errors: the hook's own error text; "timed
// out waiting on channel"; "channel is empty and sending half is closed" (the thread
// ended without answering). A hook thread that answers after the time-out removes its
// hook (and so its key grabs) and ends by itself.
//
// Threads: the events are received from any one thread. Destroying the listener
// removes the hook and joins its thread; the event channel then ends.

#include <functional>
#include <memory>
#include <thread>

#include "talmora/base/channel.hpp"
#include "talmora/base/clock.hpp"
#include "talmora/base/result.hpp"
#include "talmora/core/hotkey/hotkey_chord.hpp"
#include "talmora/platform/keyboard_hook.hpp"

namespace talmora::core {

// Builds the platform hook (the linux backend's start_x11_keyboard_hook, or a sim hook).
using KeyboardHookFactory = std::function<base::Result<std::unique_ptr<platform::KeyboardHook>>(
    platform::KeyboardHookSink& sink, platform::KeyboardHookOptions options, base::Clock& clock)>;

class HotkeyListener {
 public:
  HotkeyListener(base::Receiver<HotkeyEvent> events, std::jthread thread)
      : events_(std::move(events)), thread_(std::move(thread)) {}
  HotkeyListener(HotkeyListener&&) noexcept = default;
  HotkeyListener& operator=(HotkeyListener&&) noexcept = default;

  // The events in the order they were sent; the channel ends when the listener stops.
  base::Receiver<HotkeyEvent>& events() { return events_; }

 private:
  base::Receiver<HotkeyEvent> events_;
  std::jthread thread_;  // last: stopped and joined first
};

inline constexpr std::chrono::seconds kHotkeyStartLimit{5};
inline constexpr std::chrono::milliseconds kHotkeyTick{20};

base::Result<HotkeyListener> start_hotkey_listener(const HotkeyChord& chord,
                                                   KeyboardHookFactory make_hook,
                                                   base::Clock& clock);

}  // namespace talmora::core
