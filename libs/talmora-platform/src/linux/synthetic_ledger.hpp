#pragma once
// Remembers the key events that this process injected through XTest, so the hook can
// tell them from other programs' XTest input (xdotool also uses XTest): each raw event
// from the XTest device is matched against the oldest unmatched entry with the same
// key code and direction. Entries older than a few seconds are dropped. Thread-safe.

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

namespace talmora::platform::linux_backend {

class SyntheticLedger {
 public:
  static SyntheticLedger& instance();

  void record(uint32_t keycode, bool down);
  // True (and the entry is consumed) when this event is one of ours.
  bool consume(uint32_t keycode, bool down);

 private:
  struct Entry {
    uint32_t keycode;
    bool down;
    std::chrono::steady_clock::time_point at;
  };
  void expire(std::chrono::steady_clock::time_point now);

  std::mutex mutex_;
  std::deque<Entry> entries_;
};

}  // namespace talmora::platform::linux_backend
