/*
 * Steps a small state machine: the first chord key goes into hiding, the second within the window
 * completes the chord, and both must go up before it is idle again. update_chord answers each key
 * event with an action and perhaps an event to send, while check_chord_hold ends a lone hold when
 * no further key comes.
 */
#include "talmora/core/hotkey/chord_state.hpp"

namespace talmora::core {

namespace {

bool is_chord_key(const HotkeyChord& chord, platform::VirtualKey key) {
  return key == chord.first_key || key == chord.second_key;
}

platform::VirtualKey other_chord_key(const HotkeyChord& chord, platform::VirtualKey key) {
  return key == chord.first_key ? chord.second_key : chord.first_key;
}

// A tick earlier than the press counts as 0; the unsigned difference would wrap to a huge value
// and end the window.
uint64_t elapsed(uint64_t now, uint64_t since) {
  return now > since ? now - since : 0;
}

uint64_t window_ms(const HotkeyChord& chord) {
  return chord.window.count() < 0 ? 0 : static_cast<uint64_t>(chord.window.count());
}

}  // namespace

ChordOutcome update_chord(ChordState& state, const HotkeyChord& chord, platform::VirtualKey key,
                          bool press, uint64_t now) {
  const KeyStroke event{key, press};
  if (std::holds_alternative<chord::Idle>(state)) {
    if (press && is_chord_key(chord, key)) {
      state = chord::OneHeld{key, now};
      return {ChordAction::swallow(), std::nullopt};
    }
    return {ChordAction::pass(), std::nullopt};
  }
  if (const auto* held = std::get_if<chord::OneHeld>(&state)) {
    // Copied because the assignments to state below overwrite what held points to.
    const chord::OneHeld one = *held;
    // The limit is inclusive: with a window of 120, a second key at 120 ms completes the chord and
    // one at 121 does not.
    if (elapsed(now, one.since) <= window_ms(chord)) {
      // Auto-repeat of the held key keeps the first tick, so it cannot stretch the window.
      if (press && key == one.key) return {ChordAction::swallow(), std::nullopt};
      if (press && key == other_chord_key(chord, one.key)) {
        state = chord::BothHeld{};
        return {ChordAction::swallow(), HotkeyEvent::kPressed};
      }
      state = chord::Idle{};
      return {ChordAction::replay({{one.key, true}, event}), std::nullopt};
    }
    // Too late for the held key, but this press opens a window of its own: after presses at 0 and
    // 200, the first is replayed and the second is held since 200.
    if (press && is_chord_key(chord, key)) {
      state = chord::OneHeld{key, now};
      return {ChordAction::replay({{one.key, true}}), std::nullopt};
    }
    state = chord::Idle{};
    return {ChordAction::replay({{one.key, true}, event}), std::nullopt};
  }
  if (std::holds_alternative<chord::BothHeld>(state)) {
    if (!is_chord_key(chord, key)) return {ChordAction::pass(), std::nullopt};
    if (press) return {ChordAction::swallow(), std::nullopt};
    state = chord::Releasing{other_chord_key(chord, key)};
    return {ChordAction::swallow(), HotkeyEvent::kReleased};
  }
  const auto releasing = std::get<chord::Releasing>(state);
  // The key released first passes if pressed again, so no new chord starts until the remaining one
  // is up.
  if (key != releasing.remaining) return {ChordAction::pass(), std::nullopt};
  if (!press) state = chord::Idle{};
  return {ChordAction::swallow(), std::nullopt};
}

std::optional<std::vector<KeyStroke>> check_chord_hold(ChordState& state, const HotkeyChord& chord,
                                                       uint64_t now) {
  const auto* held = std::get_if<chord::OneHeld>(&state);
  if (!held || elapsed(now, held->since) <= window_ms(chord)) return std::nullopt;
  std::vector<KeyStroke> keys{{held->key, true}};
  state = chord::Idle{};
  return keys;
}

}  // namespace talmora::core
