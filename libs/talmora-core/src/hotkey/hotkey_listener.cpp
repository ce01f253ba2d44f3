#include "talmora/core/hotkey/hotkey_listener.hpp"

#include <condition_variable>
#include <mutex>

#include "hook_sink.hpp"
#include "talmora/base/abandoned_threads.hpp"
#include "talmora/core/hotkey/input_activity.hpp"

namespace talmora::core {

namespace {

void wait_for_stop(std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any cv;
  std::unique_lock lock(mutex);
  cv.wait(lock, stop, [] { return false; });
}

void run_hook_thread(std::stop_token stop, HotkeyChord chord, KeyboardHookFactory make_hook,
                     base::Clock& clock, base::Sender<HotkeyEvent> events,
                     base::Sender<base::Status> startup) {
  try {
    HookSink sink(chord, std::move(events));
    platform::KeyboardHookOptions options;
    options.held_keys = sink.held_keys(false);
    options.tick_interval = kHotkeyTick;
    auto made = make_hook(sink, std::move(options), clock);
    if (!made.ok()) {
      startup.send(made.error());
      return;
    }
    // Declared after the sink: the hook (and its grabs) goes first.
    std::unique_ptr<platform::KeyboardHook> hook = std::move(made.value());
    sink.attach(hook.get());
    // Refused when the starter gave up waiting: nobody would hear the shortcut, so
    // the hook must not keep it from the desktop.
    if (!startup.send(base::Status{})) return;
    startup.reset();
    // The hook sleeps at rest: a change of Escape's arming wakes it.
    escape_armed.watch([h = hook.get()] { h->request_tick(); });
    struct Unwatch {
      ~Unwatch() { escape_armed.watch({}); }
    } unwatch;
    // A change made before the watcher was in place.
    hook->request_tick();
    wait_for_stop(stop);
  } catch (...) {
    // Ends the thread; a start still waiting sees the start-up channel close.
  }
  // No release will come from a listener that has gone.
  chord_held.store(false);
}

}  // namespace

base::Result<HotkeyListener> start_hotkey_listener(const HotkeyChord& chord,
                                                   KeyboardHookFactory make_hook,
                                                   base::Clock& clock) {
  auto [events_tx, events_rx] = base::make_channel<HotkeyEvent>();
  auto [start_tx, start_rx] = base::make_channel<base::Status>();
  std::jthread thread(run_hook_thread, chord, std::move(make_hook), std::ref(clock),
                      std::move(events_tx), std::move(start_tx));
  auto answer = start_rx.recv_for(clock, kHotkeyStartLimit);
  if (!answer.ok()) {
    // An answer that came between the time-out and now is still taken.
    auto late = start_rx.close();
    if (!late.empty()) answer = std::move(late.front());
  }
  if (!answer.ok()) {
    // Not waited for: once its hook is built its answer is refused, and it removes
    // the hook and ends by itself.
    base::keep_until_exit(std::move(thread));
    return answer.error();
  }
  if (!answer->ok()) return answer->error();
  return HotkeyListener(std::move(events_rx), std::move(thread));
}

}  // namespace talmora::core
