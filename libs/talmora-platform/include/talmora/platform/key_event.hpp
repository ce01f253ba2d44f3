#pragma once
// Keys as every backend reports them: Windows virtual-key numbers (the chord's keys
// are 162 and 91 everywhere), with the backend's own key code kept beside them.

#include <cstdint>

#include "talmora/base/clock.hpp"

namespace talmora::platform {

using VirtualKey = uint32_t;

namespace vk {
inline constexpr VirtualKey kUnknown = 0;
inline constexpr VirtualKey kTab = 9;
inline constexpr VirtualKey kReturn = 13;
inline constexpr VirtualKey kEscape = 27;
inline constexpr VirtualKey kSpace = 32;
inline constexpr VirtualKey kLeftWin = 91;
inline constexpr VirtualKey kRightWin = 92;
inline constexpr VirtualKey kLeftShift = 160;
inline constexpr VirtualKey kRightShift = 161;
inline constexpr VirtualKey kLeftControl = 162;
inline constexpr VirtualKey kRightControl = 163;
inline constexpr VirtualKey kLeftAlt = 164;
inline constexpr VirtualKey kRightAlt = 165;
// Letters are 'A'..'Z' (65..90) and digits '0'..'9' (48..57), as on Windows.
}  // namespace vk

struct RawKeyEvent {
  VirtualKey key = vk::kUnknown;
  uint32_t native_code = 0;  // X keycode on linux, scan code on Windows, 0 in sim
  bool down = false;
  // When it happened, on the hook's clock: from the system's own event time where there
  // is one, so that it does not depend on how soon the hook thread came to the event.
  base::Clock::TimePoint time{};
  // Sent by this program (a replay or typed text). Other programs' synthetic input
  // (xdotool, on-screen keyboards) is not marked.
  bool synthetic = false;
  // The event reached only the hook: the focused application has not seen it, and
  // sees it only if the sink answers kPass.
  bool held = false;

  bool operator==(const RawKeyEvent&) const = default;
};

struct KeyStroke {
  VirtualKey key = vk::kUnknown;
  bool down = false;
  // The backend's code of the key (as in RawKeyEvent) when known; 0 lets the backend
  // find it from `key`. A key without a virtual-key number is replayed by this code.
  uint32_t native_code = 0;

  bool operator==(const KeyStroke&) const = default;
};

}  // namespace talmora::platform
