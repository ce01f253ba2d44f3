#pragma once
// Sending "dictation" events, and the two that are kept for windows that open later:
// the engine status (the command engine_status) and the last long-text status (the
// command long_status). Every function here may be called from any thread; sending
// never fails the caller.

#include <functional>
#include <mutex>
#include <optional>

#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/dictation_event.hpp"

namespace talmora::desktop {

inline constexpr char kDictationEventName[] = "dictation";

// Sends the event to every window. A notice kind sets `notice_shown` first.
void emit_dictation_event(const App& app, const DictationEvent& event);

// The managed state holding the last engine event: engineLoading from registration
// until the controller reports engineReady or engineFailed.
class EngineStatus {
 public:
  // A copy of the kept event.
  DictationEvent current() const;

  // Runs `answer` while no engine event can be stored or sent. A snapshot that
  // `answer` reads and hands to the shell is therefore queued before every later
  // event, so a window that subscribed first never sees an older snapshot after a
  // newer event. `answer` must not set the engine status itself.
  void in_event_order(const std::function<void()>& answer);

 private:
  friend void set_engine_status(const App& app, const DictationEvent& event);
  mutable std::mutex mutex_;  // held only to copy or replace the kept event
  std::mutex emit_mutex_;     // keeps the events in the order of storing
  DictationEvent kept_ = ev::EngineLoading{};
};

// Stores the event in app.engine_status, then sends it: a window that reads the
// status (engine_status) after the event went out always reads the new value. The
// event is not sent under the status lock, because the shell delivers it on the
// window thread, where engine_status itself takes that lock.
void set_engine_status(const App& app, const DictationEvent& event);

// Sends a long-text event after storing it as the last long status: none after
// longArmed with armed false or longDone, else a copy of the event.
void emit_long_status(const App& app, const DictationEvent& event);
std::optional<DictationEvent> current_long_status();

// Shows the "main" window, restores it when minimised and focuses it, in that order;
// errors are ignored; without the window nothing happens.
void show_main_window(const App& app);

}  // namespace talmora::desktop
