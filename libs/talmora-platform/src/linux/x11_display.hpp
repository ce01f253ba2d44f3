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
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status

#include <memory>

#include "talmora/base/result.hpp"

namespace talmora::platform::linux_backend {

struct DisplayCloser {
  void operator()(Display* d) const {
    if (d) XCloseDisplay(d);
  }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

inline base::Result<DisplayPtr> open_display() {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    return base::error("No se pudo abrir la pantalla X11: el programa necesita una sesión X11.");
  }
  return display;
}

}  // namespace talmora::platform::linux_backend
