/*
 * Keeps at most one idle source for the queue: post() adds it when source_ is 0, and run_next()
 * zeroes source_ under the same lock in which it finds the queue empty, so that the next post()
 * adds a new one.
 */
#include "gtk_dispatcher.hpp"

#include <glib.h>

namespace talmora::platform::linux_backend {

namespace {
gboolean run_queued(gpointer data) {
  return static_cast<GtkDispatcher*>(data)->run_next() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}
}  // namespace

GtkDispatcher::~GtkDispatcher() {
  std::lock_guard lock(mutex_);
  if (source_ != 0) g_source_remove(source_);
}

bool GtkDispatcher::post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  queue_.push_back(std::move(fn));
  if (source_ == 0) source_ = g_idle_add_full(G_PRIORITY_DEFAULT, run_queued, this, nullptr);
  return true;
}

bool GtkDispatcher::run_next() {
  std::function<void()> fn;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
      source_ = 0;
      return false;
    }
    fn = std::move(queue_.front());
    queue_.pop_front();
  }
  try {
    fn();
  } catch (...) {
    // Nothing thrown may cross into GLib.
  }
  // Destroys the captures while the lock is released: a destructor that posts would otherwise lock
  // mutex_ twice.
  fn = nullptr;
  std::lock_guard lock(mutex_);
  if (queue_.empty()) source_ = 0;
  return source_ != 0;
}

void GtkDispatcher::close() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

}  // namespace talmora::platform::linux_backend
