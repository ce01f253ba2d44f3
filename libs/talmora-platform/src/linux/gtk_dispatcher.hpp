#pragma once
// The one way into the GTK thread. post() queues a function that an idle source of the
// default main context runs, one per dispatch (never on the caller's thread); call() also
// waits for its result. After the loop has ended, call() fails and post() drops the
// function. The functions wait in our own queue under our own lock, and GLib only wakes
// the GTK thread: handed over through GLib's locks, which ThreadSanitizer cannot see,
// every posted function looked like a race. Outlives every dispatch of the loop (the
// shell joins the GTK thread before it lets go of the dispatcher).

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#include "talmora/base/result.hpp"

namespace talmora::platform::linux_backend {

inline constexpr const char* kShellStopped =
    "La ventana ya no existe: el programa se está cerrando.";

class GtkDispatcher {
 public:
  GtkDispatcher() = default;
  GtkDispatcher(const GtkDispatcher&) = delete;
  GtkDispatcher& operator=(const GtkDispatcher&) = delete;
  ~GtkDispatcher();

  void set_gtk_thread(std::thread::id id) { gtk_thread_ = id; }
  bool on_gtk_thread() const { return std::this_thread::get_id() == gtk_thread_; }

  // False when the loop no longer runs (fn is dropped, on the caller's thread).
  bool post(std::function<void()> fn);
  // Stops accepting work; pending work still runs when the GTK thread drains.
  void close();
  // GTK thread: runs the next queued function; false once the queue is empty.
  bool run_next();

  template <class F>
  auto call(F&& fn) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (on_gtk_thread()) return fn();
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    const bool queued = post([promise, f = std::forward<F>(fn)]() mutable {
      try {
        promise->set_value(f());
      } catch (...) {
        promise->set_value(R(base::error("Fallo interno de la ventana.")));
      }
    });
    if (!queued) return R(base::error(kShellStopped));
    return future.get();
  }

 private:
  std::mutex mutex_;
  bool open_ = true;
  std::deque<std::function<void()>> queue_;
  unsigned source_ = 0;  // the idle source that runs the queue, while there is one
  std::atomic<std::thread::id> gtk_thread_;
};

}  // namespace talmora::platform::linux_backend
