#pragma once
// The global keyboard and mouse hook: it reports every key event of the desktop,
// lets the sink hide the events of a few "held" keys from the focused application,
// and injects replacement keys. It reports facts only; what a chord is, which key is
// held back and when it is replayed is decided by the sink.
//
// Threads: the hook owns one thread (and its own display connection). The sink's
// callbacks run on it, one at a time, and must return quickly. set_held_keys and
// replay may be called from any thread; they are carried out on the hook thread in
// call order, between two events. Destroying the hook stops and joins its thread.

#include <chrono>
#include <memory>
#include <vector>

#include "talmora/base/result.hpp"
#include "talmora/platform/key_event.hpp"

namespace talmora::platform {

enum class KeyDisposition { kPass, kSwallow };

class KeyboardHookSink {
 public:
  virtual ~KeyboardHookSink() = default;
  // For a held event, kPass lets the application have it after all (it is replayed
  // at once) and kSwallow hides it. An event that was not held has already reached
  // the application: the answer cannot hide it.
  virtual KeyDisposition on_key(const RawKeyEvent& event) = 0;
  // A mouse button went down (moves, wheel and releases are not reported).
  virtual void on_mouse_button() = 0;
  // Called on the hook thread every tick interval while wants_ticks holds, and once soon
  // after KeyboardHook::request_tick.
  virtual void on_tick(base::Clock::TimePoint now) = 0;
  // Asked on the hook thread after each callback; while false the hook sleeps until the
  // next input event.
  virtual bool wants_ticks() const = 0;
};

struct KeyboardHookOptions {
  // Keys whose events reach the sink first and the application only when passed.
  // While one of them is down with its press swallowed (not passed or replayed), every
  // other key event is held too, until the last such key goes up.
  std::vector<VirtualKey> held_keys;
  std::chrono::milliseconds tick_interval{20};
};

class KeyboardHook {
 public:
  virtual ~KeyboardHook() = default;
  virtual void set_held_keys(std::vector<VirtualKey> keys) = 0;
  // Injects the strokes in order, as one block, marked as this program's own.
  virtual void replay(std::vector<KeyStroke> strokes) = 0;
  // From any thread: one on_tick soon, for a change the sink must follow that came from
  // outside its callbacks.
  virtual void request_tick() = 0;
};

}  // namespace talmora::platform
