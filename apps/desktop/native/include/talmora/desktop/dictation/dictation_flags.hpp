#pragma once
// Process-wide flags through which other threads learn the state of dictation. Each
// is written with plain atomic stores by a single writer per transition and read with
// plain loads; readers only need the latest value.

#include <atomic>
#include <cstdint>

namespace talmora::desktop {

struct DictationFlags {
  // The shortcut is paused (the tray's pause item); set and cleared by the controller.
  std::atomic<bool> shortcut_paused{false};
  // A capture is held: from the press that opened the microphone to the end of its
  // 400 ms tail.
  std::atomic<bool> capture_running{false};
  // A dictation is in progress: from the opened microphone until its session has
  // ended completely (later than the release).
  std::atomic<bool> dictation_busy{false};
  // A notice event was sent during this dictation: the bubble stays 4.5 s after the
  // end. Cleared when a dictation's microphone opens.
  std::atomic<bool> notice_shown{false};
  // Changes whenever the current user changes; a session compares it with its start
  // value before every cloud request, before it types and before it keeps anything.
  std::atomic<uint64_t> user_generation{0};
};

DictationFlags& dictation_flags();

// Marks a change of the current user.
inline void bump_user_generation() {
  dictation_flags().user_generation.fetch_add(1);
}

}  // namespace talmora::desktop
