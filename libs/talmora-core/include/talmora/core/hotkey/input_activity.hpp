#pragma once
// Two process-wide values shared between the hot-key listener and the dictation.
//
// `input_activity_count` counts the user's own input: each mouse button press and each
// key event that the listener passes on or replays (never the program's own synthetic
// keys, never a key the listener hides). It only grows; the dictation compares two
// readings to tell whether the user touched anything in between.
//
// `escape_armed`: while set, Escape is taken from the desktop and sent as Cancel. The
// dictation sets it when the review overlay shows marks; clearing the overlay resets it.
// The listener is woken by each change and follows it at once.
//
// `chord_held`: true from the chord's Pressed to its Released. A text typed at a press
// waits for the release, so the chord's keys are up (and no longer taken from the
// desktop) when the typed keys arrive.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace talmora::core {

// A flag shared between threads whose watcher is called after every store, on the
// storing thread.
class WatchedFlag {
 public:
  bool load() const { return value_.load(); }
  operator bool() const { return load(); }
  void store(bool value);
  WatchedFlag& operator=(bool value) {
    store(value);
    return *this;
  }
  // Replaces the watcher (an empty one removes it); once this returns, the previous
  // watcher is no longer running and is never called again.
  void watch(std::function<void()> watcher);

 private:
  std::atomic<bool> value_{false};
  std::mutex mutex_;
  std::function<void()> watcher_;
};

extern std::atomic<uint64_t> input_activity_count;
extern WatchedFlag escape_armed;
extern std::atomic<bool> chord_held;

}  // namespace talmora::core
