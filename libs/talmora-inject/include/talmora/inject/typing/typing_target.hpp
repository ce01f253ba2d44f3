#pragma once
// Typing into the application that had the keyboard focus when a typing job began.
//
// anchor_typing_target records the window in front, its process and the focused
// element; every segment of the text is typed only after checking that the focus is
// still there, so a user who clicks elsewhere in the middle of a long text does not get
// the rest of it typed into the wrong place. A target belongs to the one worker thread
// that types with it (a guard enforces one user at a time); never use it from the
// window thread, since typing waits for the target application to take the keys.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "talmora/inject/desktop.hpp"
#include "talmora/inject/typing/inject_error.hpp"
#include "talmora/inject/typing/typing_edit.hpp"

namespace talmora::inject {

struct TypingPacing {
  std::optional<std::chrono::milliseconds> char_pause;  // after each character
  bool per_character = false;  // one injector call per character instead of per word

  bool operator==(const TypingPacing&) const = default;
};

enum class ElementState : uint8_t {
  kHeld = 0,     // the element that had the focus when anchoring
  kAdopted = 1,  // a text element focused later in the same window, taken once
  kNone = 2,     // no element could be read: window and process are checked alone
};

struct FocusAnchor {
  std::optional<platform::FocusedElement> element;
  bool is_text = false;
  ElementState element_state = ElementState::kNone;
  uint64_t window = 0;  // 0: no window was in front
  std::optional<int64_t> process_id;
};

struct TypingTarget {
  Desktop desktop;
  TypingPacing pacing;
  FocusAnchor anchor;
  std::unique_ptr<std::mutex> guard = std::make_unique<std::mutex>();
};

// What a typing job achieved: nothing to report, or why it stopped and the part of the
// text that never reached the target (to keep ready for the next try).
struct TypingOutcome {
  std::optional<std::string> error;  // "elevated", or an InjectError message
  std::string untyped;

  bool ok() const { return !error.has_value(); }
};

// The window and process in front now, the focused element and the pacing for that
// program. Never fails: what cannot be read is recorded as missing.
TypingTarget anchor_typing_target(const Desktop& desktop);

// The focus guard without typing. Adopts, at most once, a text element focused inside
// the anchored window when the anchored element was not one.
bool target_still_focused(TypingTarget& target);

// Types the edit, checking the focus before every segment. A target whose program
// refused the keys and runs with more rights than ours gives "elevated".
TypingOutcome apply_typing_edit(TypingTarget& target, const TypingEdit& edit);

// Where the focus went, in Spanish, for the dictation's diagnostic line.
std::string describe_focus_change(TypingTarget& target);

// The lower-case program name of the process in front ("gedit"); none when unknown.
std::optional<std::string> foreground_process_name(const Desktop& desktop);

// Whether the program in front runs with more rights than ours (on linux: as another
// user); kUnknown when it cannot be told.
platform::Elevation target_is_elevated(const Desktop& desktop);

// Notepad drops characters sent in bulk: one character at a time with 10 ms after each.
TypingPacing pacing_for_foreground(const Desktop& desktop);

}  // namespace talmora::inject
