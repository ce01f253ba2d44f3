// The global hook on X11. Observing: XInput 2 raw key and button events on the root
// window (every client gets them, whatever window has the focus). Holding: XI2 passive
// grabs on the held keys; while such a grab is active the whole keyboard comes to us
// as XI_KeyPress/XI_KeyRelease device events and nobody else sees it. Replaying: the
// grabs are lifted, the keys are sent with XTest and the grabs are put back.
// Synthetic: a raw event from an XTest device that matches an entry of the ledger.

#include "x11_display.hpp"  // first: see there

#include <poll.h>
#include <sys/eventfd.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "synthetic_ledger.hpp"
#include "talmora/platform/linux/linux_backend.hpp"
#include "unique_fd.hpp"
#include "x11_keys.hpp"

namespace talmora::platform::linux_backend {

namespace {

using detail::UniqueFd;

class X11KeyboardHook final : public KeyboardHook {
 public:
  X11KeyboardHook(KeyboardHookSink& sink, KeyboardHookOptions options, base::Clock& clock)
      : sink_(sink), options_(std::move(options)), clock_(clock) {}

  ~X11KeyboardHook() override {
    thread_.request_stop();
    wake();
    if (thread_.joinable()) thread_.join();
  }

  base::Status start() {
    auto display = open_display();
    if (!display.ok()) return display.error();
    display_ = std::move(display.value());
    Display* d = display_.get();
    int event = 0, error = 0;
    if (!XQueryExtension(d, "XInputExtension", &xi_opcode_, &event, &error)) {
      return base::error("El servidor X11 no ofrece XInput: no se puede escuchar el atajo.");
    }
    int major = 2, minor = 2;
    if (XIQueryVersion(d, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
      return base::error("El servidor X11 no ofrece XInput 2.2: no se puede escuchar el atajo.");
    }
    int xtest_event = 0, xtest_error = 0, xtest_major = 0, xtest_minor = 0;
    if (!XTestQueryExtension(d, &xtest_event, &xtest_error, &xtest_major, &xtest_minor)) {
      return base::error("El servidor X11 no permite teclas sintéticas (XTest).");
    }
    wake_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_) return base::error("No se pudo crear el aviso del gancho de teclado.");
    refresh_devices();
    if (keyboard_id_ == 0) return base::error("No hay teclado en la sesión X11.");
    select_events();
    grab(options_.held_keys);
    XSync(d, False);
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    return {};
  }

  void set_held_keys(std::vector<VirtualKey> keys) override {
    enqueue([this, keys = std::move(keys)] {
      ungrab_all();
      grab(keys);
      XSync(display_.get(), False);
    });
  }

  // From the sink's own callbacks the strokes go out with the events read so far (see
  // send_pending), before any later event, so they keep their place in the input.
  void replay(std::vector<KeyStroke> strokes) override {
    if (std::this_thread::get_id() == hook_thread_) {
      pending_.insert(pending_.end(), strokes.begin(), strokes.end());
      return;
    }
    enqueue([this, strokes = std::move(strokes)] { inject(strokes); });
  }

  void request_tick() override {
    tick_asked_ = true;
    wake();
  }

 private:
  void enqueue(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake();
  }

  void wake() {
    if (!wake_) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_.get(), &one, sizeof one);
  }

  void refresh_devices() {
    Display* d = display_.get();
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(d, XIAllDevices, &count);
    xtest_devices_.clear();
    const Atom xtest_prop = XInternAtom(d, "XTEST Device", False);
    for (int i = 0; i < count; ++i) {
      const XIDeviceInfo& info = devices[i];
      if (info.use == XIMasterKeyboard && keyboard_id_ == 0) keyboard_id_ = info.deviceid;
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XIGetProperty(d, info.deviceid, xtest_prop, 0, 1, False, AnyPropertyType, &type, &format,
                        &items, &after, &data) == Success &&
          data) {
        if (items > 0 && data[0]) xtest_devices_.insert(info.deviceid);
        XFree(data);
      }
    }
    XIFreeDeviceInfo(devices);
  }

  void select_events() {
    Display* d = display_.get();
    unsigned char raw_mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(raw_mask, XI_RawKeyPress);
    XISetMask(raw_mask, XI_RawKeyRelease);
    XISetMask(raw_mask, XI_RawButtonPress);
    unsigned char hierarchy_mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(hierarchy_mask, XI_HierarchyChanged);
    // Raw events from the master devices only (from all devices every key would
    // arrive twice); hierarchy changes can only be selected for all devices.
    XIEventMask masks[2] = {
        {XIAllMasterDevices, sizeof raw_mask, raw_mask},
        {XIAllDevices, sizeof hierarchy_mask, hierarchy_mask},
    };
    XISelectEvents(d, DefaultRootWindow(d), masks, 2);
  }

  KeyCode keycode_for(VirtualKey key) {
    const unsigned long sym = keysym_for_virtual_key(key);
    return sym ? XKeysymToKeycode(display_.get(), sym) : 0;
  }

  void grab(const std::vector<VirtualKey>& keys) {
    Display* d = display_.get();
    held_keys_ = keys;
    held_codes_.clear();
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_KeyPress);
    XISetMask(mask, XI_KeyRelease);
    XIEventMask event_mask{keyboard_id_, sizeof mask, mask};
    XIGrabModifiers any{static_cast<int>(XIAnyModifier), 0};
    for (VirtualKey key : keys) {
      const KeyCode code = keycode_for(key);
      if (code == 0) continue;
      held_codes_.insert(code);
      XIGrabKeycode(d, keyboard_id_, code, DefaultRootWindow(d), XIGrabModeAsync, XIGrabModeAsync,
                    False, &event_mask, 1, &any);
    }
  }

  KeyCode code_of(const KeyStroke& s) {
    return s.native_code > 0 && s.native_code < 256 ? static_cast<KeyCode>(s.native_code)
                                                    : keycode_for(s.key);
  }

  // Whether the focused window has been given, or is about to be given, a press of the
  // key without its release.
  bool replayed_down(KeyCode code) {
    for (auto s = pending_.rbegin(); s != pending_.rend(); ++s) {
      if (code_of(*s) == code) return s->down;
    }
    return replayed_down_.count(code) > 0;
  }

  void ungrab_all() {
    Display* d = display_.get();
    XIGrabModifiers any{static_cast<int>(XIAnyModifier), 0};
    for (KeyCode code : held_codes_) {
      XIUngrabKeycode(d, keyboard_id_, code, DefaultRootWindow(d), 1, &any);
    }
  }

  // Lifts the active grab (so the keys reach the focused window), sends the strokes,
  // and grabs the held keys again. The keymap is read while the grab still holds: a
  // round-trip between lifting it and the strokes would let a key that the user lets go
  // meanwhile reach the window before them (y up before the replayed y down).
  void inject(const std::vector<KeyStroke>& strokes) {
    Display* d = display_.get();
    char state[32] = {};
    XQueryKeymap(d, state);
    XIUngrabDevice(d, keyboard_id_, CurrentTime);
    grab_ = Grab::kNone;
    // Without the active grab, the releases of keys still down come as raw events.
    held_down_.clear();
    const std::vector<VirtualKey> keys = held_keys_;
    ungrab_all();
    for (const KeyStroke& s : strokes) {
      const KeyCode code = code_of(s);
      if (code == 0) continue;
      // The server drops a press of a key that is still down (the user, or xdotool on
      // the same XTest device, holds it): lift it first so the press gets through.
      if (s.down && (state[code / 8] & (1 << (code % 8)))) {
        SyntheticLedger::instance().record(code, false);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
      }
      SyntheticLedger::instance().record(code, s.down);
      XTestFakeKeyEvent(d, code, s.down ? True : False, CurrentTime);
      if (s.down) swallowed_down_.erase(code);
      if (s.down) {
        replayed_down_.insert(code);
      } else {
        replayed_down_.erase(code);
      }
      if (s.down) {
        state[code / 8] = static_cast<char>(state[code / 8] | (1 << (code % 8)));
      } else {
        state[code / 8] = static_cast<char>(state[code / 8] & ~(1 << (code % 8)));
      }
    }
    XSync(d, False);
    grab(keys);
    XSync(d, False);
    keep_holding();
  }

  // A key grab ends when its own key goes up, and the replay above lifts it: while
  // another held key whose press we hid is still down, the keyboard is grabbed again
  // (actively), so that its release stays hidden too; and let go once none is down.
  void grab_keyboard() {
    Display* d = display_.get();
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_KeyPress);
    XISetMask(mask, XI_KeyRelease);
    XIEventMask event_mask{keyboard_id_, sizeof mask, mask};
    if (XIGrabDevice(d, keyboard_id_, DefaultRootWindow(d), CurrentTime, None, XIGrabModeAsync,
                     XIGrabModeAsync, False, &event_mask) == Success) {
      grab_ = Grab::kActive;
      held_down_.insert(swallowed_down_.begin(), swallowed_down_.end());
    } else if (grab_ == Grab::kNone) {
      swallowed_down_.clear();
    }
  }

  void keep_holding() {
    Display* d = display_.get();
    if (grab_ == Grab::kNone && !swallowed_down_.empty()) grab_keyboard();
    if (grab_ == Grab::kActive) {
      // A key let go before the grab took hold sends us nothing more: ask the server.
      XSync(d, False);
      char state[32] = {};
      XQueryKeymap(d, state);
      std::erase_if(swallowed_down_, [&](KeyCode c) { return !(state[c / 8] & (1 << (c % 8))); });
      if (swallowed_down_.empty()) {
        XIUngrabDevice(d, keyboard_id_, CurrentTime);
        XSync(d, False);
        grab_ = Grab::kNone;
      }
    }
    if (grab_ == Grab::kNone) held_down_.clear();
  }

  bool ours(KeyCode code, bool down, int source) {
    return xtest_devices_.count(source) > 0 && SyntheticLedger::instance().consume(code, down);
  }

  // When the key went down or up, on our clock: the time of the last event handled moved
  // on by the server's gap between the two (milliseconds, 32 bits, wrapping), and never
  // later than now. Keys pressed a few ms apart stay a few ms apart when this thread comes
  // to them late (a busy machine, the grab's round-trip); a server time going back
  // counts as now.
  base::Clock::TimePoint event_time(Time server_time) {
    const auto now = clock_.now();
    auto local = now;
    const auto server = static_cast<uint32_t>(server_time);
    const auto gap = static_cast<int32_t>(server - last_server_time_);
    if (last_local_time_ && gap >= 0) {
      local = std::min(now, *last_local_time_ + std::chrono::milliseconds(gap));
    }
    last_server_time_ = server;
    last_local_time_ = local;
    return local;
  }

  void report(KeyCode code, bool down, bool synthetic, bool held, Time server_time) {
    if (down) {
      down_codes_.insert(code);
    } else {
      down_codes_.erase(code);
    }
    RawKeyEvent event;
    event.native_code = code;
    event.key = virtual_key_for_keysym(XkbKeycodeToKeysym(display_.get(), code, 0, 0));
    event.down = down;
    event.time = event_time(server_time);
    event.held = held;
    event.synthetic = synthetic;
    KeyDisposition disposition = KeyDisposition::kPass;
    try {
      disposition = sink_.on_key(event);
    } catch (...) {
      disposition = KeyDisposition::kPass;  // a failing sink must not eat the user's keys
    }
    if (held && down && held_codes_.count(code) && disposition == KeyDisposition::kSwallow) {
      swallowed_down_.insert(code);
      // The key grab would end with this key's release, and a release of another key a
      // moment later could slip out before we grab again: hold the keyboard ourselves
      // from now on, while the key grab still holds it.
      if (grab_ == Grab::kPassive) grab_keyboard();
    }
    // A key whose press was replayed is released the same way, or it would stay down.
    if (held && !down && replayed_down(code)) disposition = KeyDisposition::kPass;
    if (!down) replayed_down_.erase(code);
    if (held && disposition == KeyDisposition::kPass) pending_.push_back({event.key, down, code});
  }

  // The strokes to replay go out only once every event that the server has already sent
  // us is read, all in one lifting of the grab. A key that the user lets go after that
  // lifting goes straight to the focused window; lifting it for each stroke, the release
  // of a later key could overtake a release that still waited in our queue (Ctrl up
  // before y up for a quick Ctrl+Y). False when more events came in: read them first.
  bool send_pending() {
    if (pending_.empty() && !check_hold_) return true;
    Display* d = display_.get();
    // Other programs' input (xdotool's XTest keys, an input method's) waits from the last
    // read until the grab is back: a key of theirs sent while the grab is lifted would
    // land between our strokes, or reach us after our check and be replayed too late.
    const bool replaying = !pending_.empty();
    if (replaying) XGrabServer(d);
    XSync(d, False);
    if (XPending(d) > 0) {
      if (replaying) XUngrabServer(d);
      return false;
    }
    std::vector<KeyStroke> strokes;
    strokes.swap(pending_);
    check_hold_ = false;
    if (strokes.empty()) {
      keep_holding();
    } else {
      inject(strokes);
      XUngrabServer(d);
      XFlush(d);
    }
    return true;
  }

  void read_events() {
    Display* d = display_.get();
    do {
      while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type == GenericEvent && cookie->extension == xi_opcode_ &&
            XGetEventData(d, cookie)) {
          handle(cookie);
          XFreeEventData(d, cookie);
        }
      }
    } while (!send_pending());
  }

  void handle(XGenericEventCookie* cookie) {
    switch (cookie->evtype) {
      case XI_RawKeyPress:
      case XI_RawKeyRelease: {
        auto* raw = static_cast<XIRawEvent*>(cookie->data);
        const KeyCode code = static_cast<KeyCode>(raw->detail);
        const bool down = cookie->evtype == XI_RawKeyPress;
        // A release without its press (xdotool sends releases of keys that are up)
        // must not take the ledger entry of one of our own releases.
        if (!down && !down_codes_.count(code)) return;
        const bool synthetic = ours(code, down, raw->sourceid);
        // A held key's press activates our grab and comes again as a device event,
        // unless it is our own replay (sent while the grabs were lifted).
        if (!synthetic && down && held_codes_.count(code)) return;
        if (!synthetic && !down && held_down_.count(code)) return;
        report(code, down, synthetic, false, raw->time);
        return;
      }
      case XI_KeyPress:
      case XI_KeyRelease: {
        auto* ev = static_cast<XIDeviceEvent*>(cookie->data);
        const KeyCode code = static_cast<KeyCode>(ev->detail);
        const bool down = cookie->evtype == XI_KeyPress;
        if (!down && !down_codes_.count(code)) return;
        if (down) {
          held_down_.insert(code);
          if (grab_ == Grab::kNone && held_codes_.count(code)) {
            grab_ = Grab::kPassive;
            grab_key_ = code;
          }
        } else {
          held_down_.erase(code);
        }
        report(code, down, ours(code, down, ev->sourceid), true, ev->time);
        if (!down) {
          swallowed_down_.erase(code);
          if (grab_ == Grab::kPassive && code == grab_key_) grab_ = Grab::kNone;
          check_hold_ = true;
        }
        return;
      }
      case XI_RawButtonPress: {
        auto* raw = static_cast<XIRawEvent*>(cookie->data);
        // Buttons 4 to 7 are the wheel.
        if (raw->detail >= 4 && raw->detail <= 7) return;
        try {
          sink_.on_mouse_button();
        } catch (...) {
        }
        return;
      }
      case XI_HierarchyChanged:
        refresh_devices();
        return;
      default:
        return;
    }
  }

  // At rest (no key held back, no tick asked for) the thread sleeps until the server
  // or another thread has something for it; ticks come only while the sink wants them
  // or our own keyboard grab is to be checked.
  void run(std::stop_token stop) {
    hook_thread_ = std::this_thread::get_id();
    Display* d = display_.get();
    auto next_tick = clock_.now();
    bool ticking = false;
    try {
      while (!stop.stop_requested()) {
        std::deque<std::function<void()>> jobs;
        {
          std::lock_guard lock(mutex_);
          jobs.swap(jobs_);
        }
        for (auto& job : jobs) job();
        read_events();
        auto now = clock_.now();
        if (tick_asked_.exchange(false) || (ticking && now >= next_tick)) {
          next_tick = now + options_.tick_interval;
          try {
            sink_.on_tick(now);
          } catch (...) {
          }
          if (grab_ == Grab::kActive) check_hold_ = true;
          read_events();
        }
        const bool wanted = wants_ticks();
        if (wanted && !ticking) next_tick = now + options_.tick_interval;
        ticking = wanted;
        int timeout = -1;
        if (ticking) {
          now = clock_.now();
          const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_tick - now);
          timeout = static_cast<int>(std::max<int64_t>(0, wait.count()));
        }
        XFlush(d);
        if (XQLength(d) > 0) timeout = 0;
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        ::poll(fds, 2, timeout);
        if (fds[1].revents & POLLIN) {
          uint64_t count = 0;
          [[maybe_unused]] ssize_t n = ::read(wake_.get(), &count, sizeof count);
        }
      }
      XIUngrabDevice(d, keyboard_id_, CurrentTime);
      ungrab_all();
      XSync(d, False);
    } catch (...) {
      // The hook ends; keys are no longer held once the connection closes.
    }
  }

  bool wants_ticks() {
    if (grab_ == Grab::kActive) return true;
    try {
      return sink_.wants_ticks();
    } catch (...) {
      return false;
    }
  }

  KeyboardHookSink& sink_;
  KeyboardHookOptions options_;
  base::Clock& clock_;
  DisplayPtr display_;
  UniqueFd wake_;
  int xi_opcode_ = 0;
  int keyboard_id_ = 0;
  std::set<int> xtest_devices_;
  std::vector<VirtualKey> held_keys_;
  std::set<KeyCode> held_codes_;
  std::set<KeyCode> held_down_;  // held keys whose press came through the grab
  // The keyboard grab now in force: none, the passive grab of a held key (which the
  // server ends when grab_key_ goes up), or our own active grab.
  enum class Grab { kNone, kPassive, kActive };
  Grab grab_ = Grab::kNone;
  KeyCode grab_key_ = 0;
  std::set<KeyCode> swallowed_down_;  // held keys down whose press the sink hid
  std::set<KeyCode> down_codes_;      // every key reported down and not yet up
  std::set<KeyCode> replayed_down_;   // keys whose last replayed stroke was a press
  uint32_t last_server_time_ = 0;     // of the last key event reported
  std::optional<base::Clock::TimePoint> last_local_time_;
  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  std::vector<KeyStroke> pending_;  // strokes to replay, hook thread only
  bool check_hold_ = false;         // a held key went up: keep_holding once events are read
  std::atomic<std::thread::id> hook_thread_{};
  std::atomic<bool> tick_asked_{false};
  std::jthread thread_;
};

}  // namespace

base::Result<std::unique_ptr<KeyboardHook>> start_x11_keyboard_hook(KeyboardHookSink& sink,
                                                                    KeyboardHookOptions options,
                                                                    base::Clock& clock) {
  auto hook = std::make_unique<X11KeyboardHook>(sink, std::move(options), clock);
  auto started = hook->start();
  if (!started.ok()) return started.error();
  return std::unique_ptr<KeyboardHook>(std::move(hook));
}

}  // namespace talmora::platform::linux_backend
