#include "talmora/platform/sim/sim_keyboard_hook.hpp"

namespace talmora::platform::sim {

SimKeyboardHook::SimKeyboardHook(KeyboardHookSink& sink, KeyboardHookOptions options,
                                 base::Clock& clock)
    : sink_(sink), options_(std::move(options)), clock_(clock) {
  held_.insert(options_.held_keys.begin(), options_.held_keys.end());
}

void SimKeyboardHook::press(VirtualKey k) {
  key(k, true, false);
}
void SimKeyboardHook::release(VirtualKey k) {
  key(k, false, false);
}

void SimKeyboardHook::click() {
  sink_.on_mouse_button();
}

void SimKeyboardHook::tick() {
  std::lock_guard lock(mutex_);
  if (!tick_asked_.exchange(false) && !sink_.wants_ticks()) return;
  sink_.on_tick(clock_.now());
}

void SimKeyboardHook::request_tick() {
  tick_asked_ = true;
}

void SimKeyboardHook::key(VirtualKey k, bool down, bool synthetic) {
  std::lock_guard lock(mutex_);
  RawKeyEvent event;
  event.key = k;
  event.down = down;
  event.time = clock_.now();
  event.synthetic = synthetic;
  // While a swallowed held key is down the whole keyboard is held (an X11 key grab
  // takes every key while its key is down).
  event.held = !synthetic && (held_.count(k) > 0 || !swallowed_down_.empty());
  if (!event.held) delivered_.push_back({k, down});
  const bool holds_keyboard = event.held && down && held_.count(k) > 0;
  if (holds_keyboard) swallowed_down_.insert(k);
  const KeyDisposition d = sink_.on_key(event);
  seen_.push_back({event, d});
  if (event.held && d == KeyDisposition::kPass) delivered_.push_back({k, down});
  if (holds_keyboard && d == KeyDisposition::kPass) swallowed_down_.erase(k);
  if (!synthetic && !down) swallowed_down_.erase(k);
}

void SimKeyboardHook::set_held_keys(std::vector<VirtualKey> keys) {
  std::lock_guard lock(mutex_);
  held_ = std::set<VirtualKey>(keys.begin(), keys.end());
}

// Replayed keys reach the application and come back through the hook as our own,
// as they do on a real desktop.
void SimKeyboardHook::replay(std::vector<KeyStroke> strokes) {
  std::lock_guard lock(mutex_);
  for (const KeyStroke& s : strokes) {
    // A replayed press has reached the application: that key no longer holds the keyboard.
    if (s.down) swallowed_down_.erase(s.key);
    key(s.key, s.down, true);
  }
}

std::vector<KeyStroke> SimKeyboardHook::delivered() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

std::vector<SimKeyboardHook::Seen> SimKeyboardHook::seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

void SimKeyboardHook::clear_records() {
  std::lock_guard lock(mutex_);
  delivered_.clear();
  seen_.clear();
}

}  // namespace talmora::platform::sim
