#pragma once
// The global shortcut as the listener is given it (two keys held together, either
// first, within a window) and the events the listener sends for it.

#include <chrono>
#include <cstdint>

#include "talmora/platform/key_event.hpp"

namespace talmora::core {

struct HotkeyChord {
  platform::VirtualKey first_key = platform::vk::kLeftControl;
  platform::VirtualKey second_key = platform::vk::kLeftWin;
  std::chrono::milliseconds window{120};

  bool operator==(const HotkeyChord&) const = default;
};

enum class HotkeyEvent {
  kPressed,   // the chord is complete
  kReleased,  // one of the two chord keys went up
  kCancel,    // Escape went down while `escape_armed` is set
};

}  // namespace talmora::core
