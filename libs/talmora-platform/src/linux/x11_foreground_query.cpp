// The active window from the window manager's _NET_ACTIVE_WINDOW, its process as the X
// server knows it (the X-Resource extension's client id, which the client cannot
// forge) or else from _NET_WM_PID, and the process's program and user from /proc.

#include "x11_display.hpp"  // first: see there

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::platform::linux_backend {

namespace {

std::optional<std::vector<unsigned long>> cardinal_property(Display* d, Window w, Atom prop,
                                                            Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, prop, 0, 16, False, type, &actual, &format, &count, &after, &data) !=
          Success ||
      !data) {
    return std::nullopt;
  }
  std::vector<unsigned long> out;
  if (format == 32) {
    auto* values = reinterpret_cast<unsigned long*>(data);
    out.assign(values, values + count);
  }
  XFree(data);
  if (out.empty()) return std::nullopt;
  return out;
}

// The process of the local client that created the window; none for a remote client
// or without the extension (version 1.2 or later).
std::optional<int64_t> client_process(Display* d, Window w) {
  XResClientIdSpec spec{w, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* values = nullptr;
  if (XResQueryClientIds(d, 1, &spec, &count, &values) != Success) return std::nullopt;
  std::optional<int64_t> pid;
  for (long i = 0; i < count && !pid; ++i) {
    const pid_t p = XResGetClientPid(&values[i]);
    if (p > 0) pid = p;
  }
  XResClientIdsDestroy(count, values);
  return pid;
}

bool has_client_ids(Display* d) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  return XResQueryExtension(d, &event_base, &error_base) && XResQueryVersion(d, &major, &minor) &&
         (major > 1 || (major == 1 && minor >= 2));
}

// The effective user of a process, from the "Uid:" line of /proc/<pid>/status (real,
// effective, saved, file system).
std::optional<uid_t> effective_user(int64_t process_id) {
  std::ifstream status("/proc/" + std::to_string(process_id) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("Uid:")) continue;
    std::istringstream ids(line.substr(4));
    long real = -1, effective = -1;
    if (ids >> real >> effective && effective >= 0) return static_cast<uid_t>(effective);
    return std::nullopt;
  }
  return std::nullopt;
}

class X11ForegroundQuery final : public ForegroundQuery {
 public:
  explicit X11ForegroundQuery(DisplayPtr display) : display_(std::move(display)) {
    Display* d = display_.get();
    active_ = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    pid_ = XInternAtom(d, "_NET_WM_PID", False);
    frame_ = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    client_ids_ = has_client_ids(d);
  }

  std::optional<ForegroundWindow> foreground_window() override {
    std::lock_guard lock(mutex_);
    Display* d = display_.get();
    auto active = cardinal_property(d, DefaultRootWindow(d), active_, XA_WINDOW);
    if (!active || active->front() == 0) return std::nullopt;
    ForegroundWindow out;
    out.window = active->front();
    // The window may close between the two requests: then there is none in front.
    XErrorTrap trap(d);
    if (client_ids_) out.process_id = client_process(d, static_cast<Window>(out.window));
    auto pid = cardinal_property(d, static_cast<Window>(out.window), pid_, XA_CARDINAL);
    if (trap.failed()) return std::nullopt;
    if (pid && !out.process_id) out.process_id = static_cast<int64_t>(pid->front());
    return out;
  }

  std::optional<ScreenRect> window_rect(uint64_t window) override {
    std::lock_guard lock(mutex_);
    Display* d = display_.get();
    // The window is another client's and may close at any time: any failed request
    // means it is gone.
    XErrorTrap trap(d);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, static_cast<Window>(window), &attributes)) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(d, static_cast<Window>(window), DefaultRootWindow(d), 0, 0, &x, &y,
                               &child)) {
      return std::nullopt;
    }
    ScreenRect rect{double(x), double(y), double(attributes.width), double(attributes.height)};
    auto extents = cardinal_property(d, static_cast<Window>(window), frame_, XA_CARDINAL);
    if (trap.failed()) return std::nullopt;
    // The window manager's frame belongs to the window as the user sees it.
    if (extents && extents->size() == 4) {
      const auto& e = *extents;
      rect.x -= double(e[0]);
      rect.y -= double(e[2]);
      rect.width += double(e[0] + e[1]);
      rect.height += double(e[2] + e[3]);
    }
    return rect;
  }

  std::optional<std::string> process_file_name(int64_t process_id) override {
    std::error_code ec;
    const std::string base = "/proc/" + std::to_string(process_id);
    auto exe = std::filesystem::read_symlink(base + "/exe", ec);
    std::string name;
    if (!ec) {
      name = exe.filename().string();
    } else {
      std::ifstream comm(base + "/comm");
      if (!std::getline(comm, name)) return std::nullopt;
    }
    if (name.empty()) return std::nullopt;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
  }

  // A process of another user (root under sudo, say) counts as elevated: our keys
  // must not reach it.
  Elevation process_elevation(int64_t process_id) override {
    const auto user = effective_user(process_id);
    if (!user) return Elevation::kUnknown;
    return *user == ::geteuid() ? Elevation::kNo : Elevation::kYes;
  }

 private:
  std::mutex mutex_;
  DisplayPtr display_;
  Atom active_ = 0;
  Atom pid_ = 0;
  Atom frame_ = 0;
  bool client_ids_ = false;
};

}  // namespace

base::Result<std::unique_ptr<ForegroundQuery>> create_x11_foreground_query() {
  auto display = open_display();
  if (!display.ok()) return display.error();
  return std::unique_ptr<ForegroundQuery>(
      std::make_unique<X11ForegroundQuery>(std::move(display.value())));
}

}  // namespace talmora::platform::linux_backend
