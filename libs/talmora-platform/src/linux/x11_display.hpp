#pragma once
// Owns an Xlib connection. Each thread that talks to X (hook, typing, queries) opens
// its own, so no connection is shared between threads or with GTK.

// Every X header our sources use, before any of ours: Xlib defines Status as a macro,
// which clashes with base::Status, and is undefined here once they are all read.
// Include this file first in an X11 source.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status

#include <memory>

#include "talmora/base/result.hpp"

namespace talmora::platform::linux_backend {

struct DisplayCloser {
  void operator()(Display* d) const;
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Opens a connection of our own. Xlib's default error handler ends the process; on the
// first call a handler is installed, once for the process, that records the errors of
// our connections instead (errors of other connections still go to the previous one).
base::Result<DisplayPtr> open_display();

// Catches the X errors of this thread's requests on one of our connections while it
// lives, e.g. a BadWindow when another client's window closes between two requests.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits for the server to answer what was sent so far; true when any of it failed.
  bool failed();

 private:
  Display* display_;
};

}  // namespace talmora::platform::linux_backend
