#include "gtk_dispatcher.hpp"

#include <glib.h>

namespace talmora::platform::linux_backend {

namespace {
// One posted function. GLib hands it to the GTK thread under locks of its own, which
// ThreadSanitizer cannot see; taken under the item's own lock on both sides, the
// hand-over is visible to it. Nobody ever waits on that lock.
struct Posted {
  std::mutex mutex;
  std::function<void()> fn;
};

gboolean run_once(gpointer data) {
  auto* posted = static_cast<Posted*>(data);
  std::function<void()> fn;
  {
    std::lock_guard lock(posted->mutex);
    fn = std::move(posted->fn);
  }
  try {
    fn();
  } catch (...) {
    // Nothing thrown may cross into GLib.
  }
  return G_SOURCE_REMOVE;
}
void destroy_posted(gpointer data) {
  delete static_cast<Posted*>(data);
}
}  // namespace

bool GtkDispatcher::post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  auto posted = std::make_unique<Posted>();
  std::lock_guard hand_over(posted->mutex);
  posted->fn = std::move(fn);
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, posted.release(), destroy_posted);
  return true;
}

void GtkDispatcher::close() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

}  // namespace talmora::platform::linux_backend
