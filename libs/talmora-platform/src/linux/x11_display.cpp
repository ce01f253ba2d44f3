#include "x11_display.hpp"  // first: see there

#include <algorithm>
#include <mutex>
#include <vector>

namespace talmora::platform::linux_backend {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

std::mutex g_mutex;
std::vector<Display*> g_ours;               // our open connections
ErrorHandler g_previous = nullptr;          // the handler ours replaced
thread_local Display* t_trapped = nullptr;  // the connection this thread watches
thread_local bool t_failed = false;

bool is_ours(Display* d) {
  std::lock_guard lock(g_mutex);
  return std::find(g_ours.begin(), g_ours.end(), d) != g_ours.end();
}

// Xlib calls the handler on the thread whose request failed, with the display locked.
int record_error(Display* d, XErrorEvent* event) {
  if (d == t_trapped) {
    t_failed = true;
    return 0;
  }
  if (is_ours(d)) return 0;  // an untrapped request of ours: the caller checks its result
  ErrorHandler previous = nullptr;
  {
    std::lock_guard lock(g_mutex);
    previous = g_previous;
  }
  return previous ? previous(d, event) : 0;
}

}  // namespace

void DisplayCloser::operator()(Display* d) const {
  if (!d) return;
  {
    std::lock_guard lock(g_mutex);
    g_ours.erase(std::remove(g_ours.begin(), g_ours.end(), d), g_ours.end());
  }
  XCloseDisplay(d);
}

base::Result<DisplayPtr> open_display() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    ErrorHandler previous = XSetErrorHandler(record_error);
    std::lock_guard lock(g_mutex);
    g_previous = previous;
  });
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    return base::error("No se pudo abrir la pantalla X11: el programa necesita una sesión X11.");
  }
  std::lock_guard lock(g_mutex);
  g_ours.push_back(display.get());
  return display;
}

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
  XSync(display_, False);  // earlier requests' errors are not this trap's
  t_trapped = display_;
  t_failed = false;
}

XErrorTrap::~XErrorTrap() {
  XSync(display_, False);
  t_trapped = nullptr;
  t_failed = false;
}

bool XErrorTrap::failed() {
  XSync(display_, False);
  return t_failed;
}

}  // namespace talmora::platform::linux_backend
