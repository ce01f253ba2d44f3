#include "gtk_dispatcher.hpp"

#include <glib.h>

namespace talmora::platform::linux_backend {

namespace {
gboolean run_once(gpointer data) {
  auto* fn = static_cast<std::function<void()>*>(data);
  try {
    (*fn)();
  } catch (...) {
    // Nothing thrown may cross into GLib.
  }
  return G_SOURCE_REMOVE;
}
void destroy_fn(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}
}  // namespace

bool GtkDispatcher::post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  auto owned = std::make_unique<std::function<void()>>(std::move(fn));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, owned.release(), destroy_fn);
  return true;
}

void GtkDispatcher::close() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

}  // namespace talmora::platform::linux_backend
