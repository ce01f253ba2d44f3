/*
 * Carries the platform hook's key events through the chord recogniser and turns the outcome into a
 * disposition, a sent event, a replay and a count of user input. Ticks do the work that no key
 * event triggers: ending an expired hold and telling the hook that Escape's arming changed. Both
 * paths share the chord state and the recorded native codes.
 */
#include "hook_sink.hpp"

#include "talmora/core/hotkey/input_activity.hpp"

namespace talmora::core {

using platform::KeyDisposition;
using platform::RawKeyEvent;

uint64_t tick_ms(base::Clock::TimePoint t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch());
  return ms.count() < 0 ? 0 : static_cast<uint64_t>(ms.count());
}

HookSink::HookSink(HotkeyChord chord, base::Sender<HotkeyEvent> events)
    : chord_(chord), events_(std::move(events)) {}

std::vector<platform::VirtualKey> HookSink::held_keys(bool escape) const {
  std::vector<platform::VirtualKey> keys{chord_.first_key, chord_.second_key};
  if (escape) keys.push_back(platform::vk::kEscape);
  return keys;
}

KeyDisposition HookSink::on_key(const RawKeyEvent& event) {
  // Our own replays and typed text are neither looked at nor counted.
  if (event.synthetic) return KeyDisposition::kPass;
  // Without a hook nothing could be replayed, so the recogniser is not stepped and no key is
  // hidden.
  platform::KeyboardHook* hook = hook_.load();
  if (!hook) {
    ++input_activity_count;
    return KeyDisposition::kPass;
  }
  const Handling h = handle_key_event(event, *hook);
  if (h.count) ++input_activity_count;
  return h.swallow ? KeyDisposition::kSwallow : KeyDisposition::kPass;
}

HookSink::Handling HookSink::handle_key_event(const RawKeyEvent& event,
                                              platform::KeyboardHook& hook) {
  // Recorded before any decision, because a hidden press may be replayed on a later event or tick,
  // when its own event is gone.
  if (event.down) native_codes_[event.key] = event.native_code;
  // Armed Escape is taken before the recogniser, so it leaves a chord key being held as it is.
  if (event.key == platform::vk::kEscape && escape_armed.load()) {
    if (event.down) events_.send(HotkeyEvent::kCancel);
    return {true, false};
  }
  ChordOutcome outcome = update_chord(state_, chord_, event.key, event.down, tick_ms(event.time));
  if (outcome.event) {
    // Stored before the send, so the flag is already up to date when the event is received.
    if (*outcome.event == HotkeyEvent::kPressed) chord_held.store(true);
    if (*outcome.event == HotkeyEvent::kReleased) chord_held.store(false);
    events_.send(*outcome.event);
  }
  switch (outcome.action.kind) {
    case ChordAction::Kind::kPass:
      return {false, true};
    case ChordAction::Kind::kSwallow:
      return {true, false};
    case ChordAction::Kind::kReplay:
      // The event at hand is swallowed as well: where it should go out, it is in the keys behind
      // the held press, and passing it too would deliver it twice.
      replay(hook, std::move(outcome.action.keys), &event);
      return {true, true};
  }
  return {false, true};
}

void HookSink::replay(platform::KeyboardHook& hook, std::vector<KeyStroke> keys,
                      const RawKeyEvent* current) {
  for (KeyStroke& k : keys) {
    // For Control then C, the C takes the code of the event at hand and Control the one recorded
    // at its press.
    if (current && k.key == current->key) {
      k.native_code = current->native_code;
    } else if (auto it = native_codes_.find(k.key); it != native_codes_.end()) {
      k.native_code = it->second;
    }
  }
  hook.replay(std::move(keys));
}

void HookSink::on_mouse_button() {
  ++input_activity_count;
}

void HookSink::follow_escape_flag(platform::KeyboardHook& hook) {
  const bool armed = escape_armed.load();
  // The hook gets a new key list only when the arming differs from what it was last told.
  if (armed == escape_held_) return;
  escape_held_ = armed;
  hook.set_held_keys(held_keys(armed));
}

// The hold check: not input, so not counted.
void HookSink::on_tick(base::Clock::TimePoint now) {
  platform::KeyboardHook* hook = hook_.load();
  if (!hook) return;
  follow_escape_flag(*hook);
  if (auto keys = check_chord_hold(state_, chord_, tick_ms(now))) {
    replay(*hook, std::move(*keys), nullptr);
  }
}

bool HookSink::wants_ticks() const {
  // on_tick settles both conditions, by letting an expired key go and by updating escape_held_, so
  // the ticks end by themselves.
  return std::holds_alternative<chord::OneHeld>(state_) || escape_armed.load() != escape_held_;
}

}  // namespace talmora::core
