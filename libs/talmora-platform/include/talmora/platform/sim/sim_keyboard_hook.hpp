#pragma once
// The `sim` keyboard hook: the test plays the user's keys and clicks, the sink decides
// as it would on a real desktop, and the hook records what the focused application
// received (passed keys, and replays, which also come back to the sink marked as our
// own). Timestamps come from the given clock (a ManualClock in tests); tick() is one
// tick interval gone by: the sink's timer runs if the sink wants ticks or one was asked
// for, as with the real hook. The test thread plays the role of the hook thread: press, release,
// click and tick call the sink synchronously.

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "talmora/base/clock.hpp"
#include "talmora/platform/keyboard_hook.hpp"

namespace talmora::platform::sim {

class SimKeyboardHook final : public KeyboardHook {
 public:
  SimKeyboardHook(KeyboardHookSink& sink, KeyboardHookOptions options, base::Clock& clock);

  // The user's keys. A held key's event is held, and so is every event while a held
  // key whose press was swallowed (and not replayed) is down; the others have already
  // reached the application when the sink sees them.
  void press(VirtualKey key);
  void release(VirtualKey key);
  // A mouse button press.
  void click();
  void tick();

  void set_held_keys(std::vector<VirtualKey> keys) override;
  void replay(std::vector<KeyStroke> strokes) override;
  void request_tick() override;

  // What the focused application received, in order.
  std::vector<KeyStroke> delivered() const;
  // Every event the sink was shown, with its answer.
  struct Seen {
    RawKeyEvent event;
    KeyDisposition disposition;
  };
  std::vector<Seen> seen() const;
  void clear_records();

 private:
  void key(VirtualKey key, bool down, bool synthetic);

  KeyboardHookSink& sink_;
  KeyboardHookOptions options_;
  base::Clock& clock_;
  mutable std::recursive_mutex mutex_;
  std::set<VirtualKey> held_;
  std::set<VirtualKey> swallowed_down_;  // held keys down whose press was hidden
  std::vector<KeyStroke> delivered_;
  std::vector<Seen> seen_;
  std::atomic<bool> tick_asked_{false};
};

}  // namespace talmora::platform::sim
