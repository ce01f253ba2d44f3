#pragma once
// What the hook thread keeps: the chord state, the chord, the event sender, and the
// hook it replays through. Its callbacks run on the platform hook's thread, one at a
// time, so nothing here is locked.

#include <atomic>
#include <unordered_map>

#include "talmora/base/channel.hpp"
#include "talmora/core/hotkey/chord_state.hpp"
#include "talmora/platform/keyboard_hook.hpp"

namespace talmora::core {

class HookSink final : public platform::KeyboardHookSink {
 public:
  HookSink(HotkeyChord chord, base::Sender<HotkeyEvent> events);

  // Until the hook is attached every event passes untouched (and counts).
  void attach(platform::KeyboardHook* hook) { hook_.store(hook); }
  // The keys the hook must hold back: the chord's two, and Escape while armed.
  std::vector<platform::VirtualKey> held_keys(bool escape) const;

  platform::KeyDisposition on_key(const platform::RawKeyEvent& event) override;
  void on_mouse_button() override;
  void on_tick(base::Clock::TimePoint now) override;
  // While a lone chord key is held back (its hold check) or Escape's arming changed.
  bool wants_ticks() const override;

 private:
  struct Handling {
    bool swallow = false;
    bool count = false;
  };
  Handling handle_key_event(const platform::RawKeyEvent& event, platform::KeyboardHook& hook);
  void replay(platform::KeyboardHook& hook, std::vector<KeyStroke> keys,
              const platform::RawKeyEvent* current);
  void follow_escape_flag(platform::KeyboardHook& hook);

  HotkeyChord chord_;
  base::Sender<HotkeyEvent> events_;
  std::atomic<platform::KeyboardHook*> hook_{nullptr};
  ChordState state_ = chord::Idle{};
  bool escape_held_ = false;
  // The backend's code of each key's last press, so a replay sends the very key.
  std::unordered_map<platform::VirtualKey, uint32_t> native_codes_;
};

uint64_t tick_ms(base::Clock::TimePoint t);

}  // namespace talmora::core
