/*
 * Sends dictation events out through App::emit_all and remembers the last engine status and the
 * last event given to emit_long_status, for callers that ask later. Both are stored before the
 * event goes out, so a listener that asks on receiving it finds that state or a newer one.
 */
#include "talmora/desktop/dictation/dictation_events.hpp"

#include "talmora/desktop/dictation/dictation_flags.hpp"
#include "talmora/platform/shell.hpp"

namespace talmora::desktop {

namespace {

struct LongStatusSlot {
  std::mutex mutex;
  std::optional<DictationEvent> last;
};

LongStatusSlot& long_status_slot() {
  static LongStatusSlot slot;
  return slot;
}

}  // namespace

void emit_dictation_event(const App& app, const DictationEvent& event) {
  if (is_notice(event)) dictation_flags().notice_shown.store(true);
  app.emit_all(kDictationEventName, dictation_event_json(event));
}

DictationEvent EngineStatus::current() const {
  std::lock_guard lock(mutex_);
  return kept_;
}

// While answer runs, set_engine_status can neither store nor emit for this object, so a reply
// built from current() is not overtaken by a newer event. current() takes only mutex_, which is
// not held here.
void EngineStatus::in_event_order(const std::function<void()>& answer) {
  std::lock_guard order(emit_mutex_);
  answer();
}

void set_engine_status(const App& app, const DictationEvent& event) {
  if (!app.engine_status) {  // an App built without the state: the event still goes out
    emit_dictation_event(app, event);
    return;
  }
  std::lock_guard order(app.engine_status->emit_mutex_);
  {
    // mutex_ covers just the assignment, so current() does not have to wait for the emit below.
    std::lock_guard lock(app.engine_status->mutex_);
    app.engine_status->kept_ = event;
  }
  emit_dictation_event(app, event);
}

void emit_long_status(const App& app, const DictationEvent& event) {
  {
    auto& slot = long_status_slot();
    std::lock_guard lock(slot.mutex);
    const auto* armed = std::get_if<ev::LongArmed>(&event);
    // LongArmed with armed false and LongDone end the state and empty the slot; any other event
    // passed in replaces what it held.
    if ((armed && !armed->armed) || std::holds_alternative<ev::LongDone>(event)) {
      slot.last.reset();
    } else {
      slot.last = event;
    }
  }
  emit_dictation_event(app, event);
}

std::optional<DictationEvent> current_long_status() {
  auto& slot = long_status_slot();
  std::lock_guard lock(slot.mutex);
  return slot.last;
}

void show_main_window(const App& app) {
  if (!app.shell) return;
  auto main = app.shell->window("main");
  if (!main) return;
  (void)main->show();
  (void)main->unminimize();
  (void)main->set_focus();
}

}  // namespace talmora::desktop
