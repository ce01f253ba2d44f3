#pragma once
// The chord recogniser: what to do with each key event so that the two chord keys
// are hidden from the desktop while the chord is being recognised, and a key that
// turns out not to belong to a chord reaches it after all, in the order the keys came.
// Pure and single-threaded: the hook thread owns the state.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "talmora/core/hotkey/hotkey_chord.hpp"
#include "talmora/platform/key_event.hpp"

namespace talmora::core {

namespace chord {
// No chord key is being held back.
struct Idle {
  bool operator==(const Idle&) const = default;
};
// One chord key is down and hidden; `since` is the millisecond tick of its first press.
struct OneHeld {
  platform::VirtualKey key = 0;
  uint64_t since = 0;
  bool operator==(const OneHeld&) const = default;
};
// The chord is complete; Pressed was sent.
struct BothHeld {
  bool operator==(const BothHeld&) const = default;
};
// One chord key went up (Released was sent); `remaining` is still down.
struct Releasing {
  platform::VirtualKey remaining = 0;
  bool operator==(const Releasing&) const = default;
};
}  // namespace chord

using ChordState = std::variant<chord::Idle, chord::OneHeld, chord::BothHeld, chord::Releasing>;

using platform::KeyStroke;

struct ChordAction {
  enum class Kind {
    kPass,     // hand the event on
    kSwallow,  // hide it
    kReplay,   // hide it and inject `keys` in its place, in order
  };
  Kind kind = Kind::kPass;
  std::vector<KeyStroke> keys;

  static ChordAction pass() { return {Kind::kPass, {}}; }
  static ChordAction swallow() { return {Kind::kSwallow, {}}; }
  static ChordAction replay(std::vector<KeyStroke> keys) {
    return {Kind::kReplay, std::move(keys)};
  }
  bool operator==(const ChordAction&) const = default;
};

struct ChordOutcome {
  ChordAction action;
  std::optional<HotkeyEvent> event;
  bool operator==(const ChordOutcome&) const = default;
};

// One key event (`now` in milliseconds of a monotonic tick) through the recogniser.
ChordOutcome update_chord(ChordState& state, const HotkeyChord& chord, platform::VirtualKey key,
                          bool press, uint64_t now);

// The timer's hold check: a lone chord key held longer than the window is let go.
// Returns the keys to replay (its press), or none.
std::optional<std::vector<KeyStroke>> check_chord_hold(ChordState& state, const HotkeyChord& chord,
                                                       uint64_t now);

}  // namespace talmora::core
