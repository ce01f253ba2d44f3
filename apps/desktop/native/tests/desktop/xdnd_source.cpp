/*
 * Plays the source side of one XDND drag on an X connection of its own. It takes the
 * XdndSelection, sends Enter and Position, waits for the target's Status, then sends Drop and
 * waits for Finished. Both waits run the same event loop, which also hands the target the URI list
 * it asks for, so the list must be built before the first message goes out. Each call of xdnd_drop
 * opens a new connection with a 1x1 window and closes both on return.
 */
#include "xdnd_source.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <ctime>
#include <utility>

namespace talmora::desktop::test_support {

namespace {

class XdndSource {
 public:
  XdndSource() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    for (auto& [atom, name] : {std::pair{&enter_, "XdndEnter"},
                               {&position_, "XdndPosition"},
                               {&status_, "XdndStatus"},
                               {&drop_, "XdndDrop"},
                               {&finished_, "XdndFinished"},
                               {&leave_, "XdndLeave"},
                               {&selection_, "XdndSelection"},
                               {&copy_, "XdndActionCopy"},
                               {&uri_list_, "text/uri-list"}}) {
      *atom = XInternAtom(display_, name, False);
    }
  }
  ~XdndSource() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  bool drop(unsigned long target, int x, int y, const std::vector<std::string>& paths) {
    if (!display_) return false;
    uri_list_text_.clear();
    for (const auto& p : paths) uri_list_text_ += "file://" + p + "\r\n";
    // Owned before Enter goes out, because the target may ask for the data from its first message
    // on.
    XSetSelectionOwner(display_, selection_, window_, CurrentTime);
    // The top byte carries protocol version 5. Bit 0 stays clear, which tells the target that the
    // types are all in the last three slots.
    send(target, enter_, {long(window_), 5L << 24, long(uri_list_), 0, 0});
    // Root coordinates share one long: (100, 200) becomes 100 * 65536 + 200 = 6553800. A negative
    // y would overwrite the x half.
    send(target, position_, {long(window_), 0, (long(x) << 16) | y, CurrentTime, long(copy_)});
    bool accepted = false;
    if (!wait_for(status_, [&](const XClientMessageEvent& e) { accepted = e.data.l[1] & 1; })) {
      return false;
    }
    if (!accepted) {
      // A refused drag must end with Leave, so that the target forgets it; no Drop follows.
      send(target, leave_, {long(window_), 0, 0, 0, 0});
      XFlush(display_);
      return false;
    }
    send(target, drop_, {long(window_), 0, CurrentTime, 0, 0});
    bool done = false;
    // A timeout needs no check of its own: `done` then stays false.
    wait_for(finished_, [&](const XClientMessageEvent& e) { done = e.data.l[1] & 1; });
    return done;
  }

 private:
  // `data` holds at most five values, the size of the event's `l` array.
  void send(unsigned long target, Atom type, std::vector<long> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    for (size_t i = 0; i < data.size(); ++i) e.xclient.data.l[i] = data[i];
    XSendEvent(display_, target, False, NoEventMask, &e);
    XFlush(display_);
  }

  // Serves selection requests meanwhile; false when `type` did not come within 10 s.
  template <class F>
  bool wait_for(Atom type, F&& on_message) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == SelectionRequest) answer(e.xselectionrequest);
        if (e.type == ClientMessage && e.xclient.message_type == type) {
          on_message(e.xclient);
          return true;
        }
      }
      struct timespec pause {
        0, 10'000'000
      };
      nanosleep(&pause, nullptr);
    }
    return false;
  }

  void answer(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    if (request.target == uri_list_ && request.property != None) {
      // Written before the notify event, since the target reads the property as soon as that
      // arrives. For other targets the property stays None, which means refused.
      XChangeProperty(display_, request.requestor, request.property, uri_list_, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uri_list_text_.data()),
                      static_cast<int>(uri_list_text_.size()));
      reply.xselection.property = request.property;
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  Atom enter_ = 0, position_ = 0, status_ = 0, drop_ = 0, finished_ = 0, leave_ = 0, selection_ = 0,
       copy_ = 0, uri_list_ = 0;
  std::string uri_list_text_;
};

}  // namespace

bool xdnd_drop(unsigned long target, int x, int y, const std::vector<std::string>& paths) {
  XdndSource source;
  return source.drop(target, x, y, paths);
}

}  // namespace talmora::desktop::test_support
