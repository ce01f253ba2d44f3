// AT-SPI 2 queries over a D-Bus connection of our own to the accessibility bus, all on
// one thread that owns it. A caller waits for its answer at most the time-out; a late
// answer is dropped. Every query is a synchronous D-Bus round trip to the target
// application, which may be slow or hung: hence the thread and the time-outs.
//
// libatspi is not used: in a GTK process it shares one connection with GTK's own
// accessibility bridge, and a query made on another thread then dispatches that
// connection there, running the bridge (and GTK) off the GTK thread. Typing into our own
// window, whose elements the bridge answers, corrupted the heap that way. Our own
// connection sends our queries only; the bridge keeps answering on the GTK thread.
//
// While the dictation chord is held our key grab takes the focus from the application
// in front, and GTK then reports neither an active window nor a focused element. The
// thread therefore remembers the last focused element; a search that finds no focus
// falls back on it as long as its process still owns the window in front. It learns of
// it from the applications' focus events, handled as they come and before every query,
// so a chord pressed right after a field took the focus still finds it; a focus taken
// before we listened is looked for once at the start. Between queries and events the
// thread sleeps.

#include <atspi/atspi-constants.h>
#include <gio/gio.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::platform::linux_backend {

namespace {

// Bounds on one search for the focused element, so a huge tree cannot stall us.
constexpr int kMaxNodes = 4000;
constexpr int kMaxDepth = 40;
constexpr int64_t kMaxRangeChars = 2000;

constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kText[] = "org.a11y.atspi.Text";
constexpr char kNullPath[] = "/org/a11y/atspi/null";

struct VariantUnref {
  void operator()(GVariant* v) const {
    if (v) g_variant_unref(v);
  }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

struct ObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
using ConnectionPtr = std::unique_ptr<GDBusConnection, ObjectUnref>;

struct ContextUnref {
  void operator()(GMainContext* c) const {
    if (c) g_main_context_unref(c);
  }
};
using ContextPtr = std::unique_ptr<GMainContext, ContextUnref>;

struct ConnectionClose {
  void operator()(GDBusConnection* c) const {
    if (!c) return;
    g_dbus_connection_close_sync(c, nullptr, nullptr);
    g_object_unref(c);
  }
};
using OwnConnectionPtr = std::unique_ptr<GDBusConnection, ConnectionClose>;

// An accessible object: the bus name of its application and its object path.
struct Ref {
  std::string bus;
  std::string path;

  std::string id() const { return bus + ":" + path; }
};

// The accessibility bus's address: from the environment, else from the session bus.
std::optional<std::string> a11y_bus_address() {
  if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address) {
    return std::string(address);
  }
  ConnectionPtr session(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!session) return std::nullopt;
  VariantPtr reply(g_dbus_connection_call_sync(
      session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
      G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
  if (!reply) return std::nullopt;
  const gchar* address = nullptr;
  g_variant_get(reply.get(), "(&s)", &address);
  return std::string(address);
}

class AtspiAccessibility final : public Accessibility {
 public:
  AtspiAccessibility(std::chrono::milliseconds timeout, ForegroundProcess foreground)
      : foreground_(std::move(foreground)), timeout_(timeout), context_(g_main_context_new()) {}

  ~AtspiAccessibility() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    g_main_context_wakeup(context_.get());
    if (thread_.joinable()) thread_.join();
  }

  base::Status start() {
    std::promise<base::Status> started;
    auto ready = started.get_future();
    thread_ = std::jthread([this, &started] { run(started); });
    return ready.get();
  }

  std::optional<FocusedElement> focused_element() override {
    return ask<std::optional<FocusedElement>>([this]() -> std::optional<FocusedElement> {
      auto focused = find_focused();
      if (!focused) return std::nullopt;
      return describe(*focused);
    });
  }

  std::optional<CaretText> text_before_caret(int64_t n) override {
    return ask<std::optional<CaretText>>([this, n]() -> std::optional<CaretText> {
      auto focused = find_focused();
      if (!focused || n < 0) return std::nullopt;
      CaretText out;
      out.element = describe(*focused);
      if (!out.element.is_text) return std::nullopt;
      auto caret = caret_offset(*focused);
      if (!caret) return std::nullopt;
      out.caret = *caret;
      out.selection_end = out.caret;
      if (auto count = call(*focused, kText, "GetNSelections", nullptr, "(i)")) {
        gint selections = 0;
        g_variant_get(count.get(), "(i)", &selections);
        if (selections > 0) {
          if (auto range = call(*focused, kText, "GetSelection", g_variant_new("(i)", 0), "(ii)")) {
            gint start = 0, end = 0;
            g_variant_get(range.get(), "(ii)", &start, &end);
            if (end > start) {
              out.caret = start;
              out.selection_end = end;
            }
          }
        }
      }
      out.start = std::max<int64_t>(0, out.caret - n);
      auto chars = call(
          *focused, kText, "GetText",
          g_variant_new("(ii)", static_cast<gint>(out.start), static_cast<gint>(out.caret)), "(s)");
      if (!chars) return std::nullopt;
      const gchar* text = nullptr;
      g_variant_get(chars.get(), "(&s)", &text);
      out.text = text;
      return out;
    });
  }

  std::optional<ScreenRect> caret_rect() override {
    return ask<std::optional<ScreenRect>>([this]() -> std::optional<ScreenRect> {
      auto focused = find_focused();
      if (!focused || !has_interface(*focused, kText)) return std::nullopt;
      const auto caret = caret_offset(*focused);
      if (!caret || *caret < 0) return std::nullopt;
      if (auto at = extents(*focused, *caret); at && at->height > 0) {
        return ScreenRect{at->x, at->y, 1.0, at->height};
      }
      // At the end of a line the caret has no character: use the right edge of the
      // character before it.
      if (*caret > 0) {
        if (auto before = extents(*focused, *caret - 1); before && before->height > 0) {
          return ScreenRect{before->x + before->width, before->y, 1.0, before->height};
        }
      }
      return std::nullopt;
    });
  }

  std::vector<ScreenRect> range_rects(const FocusedElement& element, int64_t start,
                                      int64_t end) override {
    return ask<std::vector<ScreenRect>>([this, element, start, end]() -> std::vector<ScreenRect> {
      std::vector<ScreenRect> lines;
      if (start < 0 || end <= start || end - start > kMaxRangeChars) return lines;
      auto focused = find_focused();
      if (!focused || focused->id() != element.id || !has_interface(*focused, kText)) {
        return lines;
      }
      for (int64_t i = start; i < end; ++i) {
        auto r = extents(*focused, i);
        if (!r || r->width <= 0 || r->height <= 0) continue;
        if (!lines.empty() && lines.back().y == r->y && lines.back().height == r->height &&
            r->x >= lines.back().x) {
          lines.back().width = r->x + r->width - lines.back().x;
        } else {
          lines.push_back(*r);
        }
      }
      return lines;
    });
  }

 private:
  template <class T>
  std::optional<T> ask_impl(std::function<T()> query) {
    auto job = std::make_shared<Job<T>>();
    job->query = std::move(query);
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || !running_) return std::nullopt;
      queue_.push_back([job] {
        T value = job->query();
        std::lock_guard lock(job->mutex);
        job->value = std::move(value);
        job->cv.notify_all();
      });
    }
    g_main_context_wakeup(context_.get());
    std::unique_lock lock(job->mutex);
    base::system_clock().wait_for(lock, job->cv, timeout_, [&] { return job->value.has_value(); });
    return job->value;
  }

  // A query that did not answer in time counts as "nothing known".
  template <class T>
  T ask(std::function<T()> query) {
    auto r = ask_impl<T>(std::move(query));
    return r ? std::move(*r) : T{};
  }

  template <class T>
  struct Job {
    std::function<T()> query;
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<T> value;
  };

  void run(std::promise<base::Status>& started) {
    try {
      GError* error = nullptr;
      if (auto address = a11y_bus_address()) {
        bus_.reset(g_dbus_connection_new_for_address_sync(
            address->c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error));
        g_clear_error(&error);
      }
      if (!bus_) {
        started.set_value(base::error("No se pudo conectar con la accesibilidad (AT-SPI)."));
      } else {
        FocusEvents events(*this);
        {
          std::lock_guard lock(mutex_);
          running_ = true;
        }
        started.set_value({});
        loop(events);
      }
    } catch (...) {
      // Callers see every later query time out.
    }
    {
      std::lock_guard lock(mutex_);
      running_ = false;
      queue_.clear();
    }
    bus_.reset();
  }

  // The focus events of every application, delivered on this thread by `read` and
  // `wait`: a field that takes the focus is remembered at once.
  class FocusEvents {
   public:
    explicit FocusEvents(AtspiAccessibility& owner)
        : owner_(owner), context_(owner.context_.get()) {
      g_main_context_push_thread_default(context_);
      subscription_ = g_dbus_connection_signal_subscribe(
          owner_.bus_.get(), nullptr, "org.a11y.atspi.Event.Object", "StateChanged", nullptr,
          "focused", G_DBUS_SIGNAL_FLAGS_NONE, &FocusEvents::on_signal, this, nullptr);
      // Applications send only the events that someone registered for. The registry may
      // not run yet: the bus starts it for this call.
      VariantPtr registered(g_dbus_connection_call_sync(
          owner_.bus_.get(), "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
          "org.a11y.atspi.Registry", "RegisterEvent",
          g_variant_new("(s)", "object:state-changed:focused"), nullptr, G_DBUS_CALL_FLAGS_NONE,
          static_cast<gint>(owner_.timeout_.count()), nullptr, nullptr));
    }
    ~FocusEvents() {
      g_dbus_connection_signal_unsubscribe(owner_.bus_.get(), subscription_);
      read();
      g_main_context_pop_thread_default(context_);
    }
    FocusEvents(const FocusEvents&) = delete;
    FocusEvents& operator=(const FocusEvents&) = delete;

    // Handles the events received so far.
    void read() {
      while (g_main_context_iteration(context_, FALSE)) {
      }
    }

    // Sleeps until an event comes or another thread wakes the context, and handles it.
    void wait() { g_main_context_iteration(context_, TRUE); }

   private:
    static void on_signal(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*,
                          const gchar*, GVariant* args, gpointer self) {
      static_cast<FocusEvents*>(self)->owner_.focus_event(sender, path, args);
    }

    AtspiAccessibility& owner_;
    GMainContext* context_;
    guint subscription_ = 0;
  };

  // An element that took the focus is remembered, unless it is one of our own windows',
  // which must not be asked from here (see search_focused).
  void focus_event(const gchar* sender, const gchar* path, GVariant* args) {
    if (!sender || !path || !g_variant_is_of_type(args, G_VARIANT_TYPE_TUPLE) ||
        g_variant_n_children(args) < 2) {
      return;
    }
    VariantPtr gained(g_variant_get_child_value(args, 1));
    if (!g_variant_is_of_type(gained.get(), G_VARIANT_TYPE_INT32) ||
        g_variant_get_int32(gained.get()) == 0) {
      return;
    }
    Ref ref{sender, path};
    if (process_id(ref) == own_pid_) return;
    last_focused_ = std::move(ref);
  }

  void loop(FocusEvents& events) {
    try {
      (void)find_focused();
    } catch (...) {
    }
    while (true) {
      std::function<void()> job;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (!queue_.empty()) {
          job = std::move(queue_.front());
          queue_.pop_front();
        }
      }
      if (!job) {
        events.wait();
        continue;
      }
      try {
        events.read();
        job();
      } catch (...) {
        // The caller times out.
      }
    }
  }

  // One method call on an accessible object; none on an error, a time-out or a reply of
  // another type. `args` is consumed.
  VariantPtr call(const Ref& ref, const char* interface, const char* method, GVariant* args,
                  const char* reply_type) {
    return call_on(ref.bus.c_str(), ref.path.c_str(), interface, method, args, reply_type);
  }

  VariantPtr call_on(const char* bus, const char* path, const char* interface, const char* method,
                     GVariant* args, const char* reply_type) {
    GError* error = nullptr;
    VariantPtr reply(g_dbus_connection_call_sync(
        bus_.get(), bus, path, interface, method, args, G_VARIANT_TYPE(reply_type),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<gint>(timeout_.count()), nullptr, &error));
    g_clear_error(&error);
    return reply;
  }

  // A property's value, unwrapped.
  VariantPtr property(const Ref& ref, const char* interface, const char* name) {
    auto reply = call(ref, "org.freedesktop.DBus.Properties", "Get",
                      g_variant_new("(ss)", interface, name), "(v)");
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    return VariantPtr(value);
  }

  std::optional<int64_t> int_property(const Ref& ref, const char* interface, const char* name) {
    auto value = property(ref, interface, name);
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_INT32)) return std::nullopt;
    return g_variant_get_int32(value.get());
  }

  int child_count(const Ref& ref) {
    return static_cast<int>(int_property(ref, kAccessible, "ChildCount").value_or(0));
  }

  std::optional<Ref> child_at(const Ref& ref, int index) {
    auto reply = call(ref, kAccessible, "GetChildAtIndex", g_variant_new("(i)", index), "((so))");
    if (!reply) return std::nullopt;
    const gchar* bus = nullptr;
    const gchar* path = nullptr;
    g_variant_get(reply.get(), "((&s&o))", &bus, &path);
    if (!bus || !*bus || std::string_view(path) == kNullPath) return std::nullopt;
    return Ref{bus, path};
  }

  // The object's state set, or none when it cannot be read.
  std::optional<uint64_t> states(const Ref& ref) {
    auto reply = call(ref, kAccessible, "GetState", nullptr, "(au)");
    if (!reply) return std::nullopt;
    GVariantIter* words = nullptr;
    g_variant_get(reply.get(), "(au)", &words);
    uint64_t set = 0;
    guint32 word = 0;
    for (int i = 0; i < 2 && g_variant_iter_next(words, "u", &word); ++i) {
      set |= uint64_t{word} << (32 * i);
    }
    g_variant_iter_free(words);
    return set;
  }

  static bool contains(uint64_t set, AtspiStateType state) {
    return (set >> static_cast<unsigned>(state)) & 1u;
  }

  bool has_interface(const Ref& ref, const char* interface) {
    auto reply = call(ref, kAccessible, "GetInterfaces", nullptr, "(as)");
    if (!reply) return false;
    GVariantIter* names = nullptr;
    g_variant_get(reply.get(), "(as)", &names);
    bool found = false;
    const gchar* name = nullptr;
    while (!found && g_variant_iter_next(names, "&s", &name))
      found = std::string_view(name) == interface;
    g_variant_iter_free(names);
    return found;
  }

  std::optional<int64_t> caret_offset(const Ref& ref) {
    return int_property(ref, kText, "CaretOffset");
  }

  // The process of the application that owns the object; 0 when unknown.
  int64_t process_id(const Ref& ref) {
    auto pid = call_on("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "GetConnectionUnixProcessID", g_variant_new("(s)", ref.bus.c_str()), "(u)");
    if (!pid) return 0;
    guint32 id = 0;
    g_variant_get(pid.get(), "(u)", &id);
    return id;
  }

  FocusedElement describe(const Ref& ref) {
    FocusedElement e;
    e.id = ref.id();
    e.process_id = process_id(ref);
    e.is_text = has_interface(ref, kText);
    return e;
  }

  std::optional<ScreenRect> extents(const Ref& ref, int64_t offset) {
    auto reply = call(ref, kText, "GetCharacterExtents",
                      g_variant_new("(iu)", static_cast<gint>(offset),
                                    static_cast<guint32>(ATSPI_COORD_TYPE_SCREEN)),
                      "(iiii)");
    if (!reply) return std::nullopt;
    gint x = 0, y = 0, width = 0, height = 0;
    g_variant_get(reply.get(), "(iiii)", &x, &y, &width, &height);
    return ScreenRect{double(x), double(y), double(width), double(height)};
  }

  // The focused object of the active window of the active application, else the one
  // remembered while the application in front still is the one that holds it.
  std::optional<Ref> find_focused() {
    auto found = search_focused();
    if (found) {
      last_focused_ = found;
      return found;
    }
    if (!last_focused_ || !foreground_) return std::nullopt;
    const auto front = foreground_();
    if (!front || *front != process_id(*last_focused_)) return std::nullopt;
    const auto set = states(*last_focused_);
    if (!set || !contains(*set, ATSPI_STATE_SHOWING)) return std::nullopt;
    return last_focused_;
  }

  // A depth-first search for the FOCUSED state that skips subtrees which are not showing.
  std::optional<Ref> search_focused() {
    const Ref desktop{"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"};
    int budget = kMaxNodes;
    const int apps = child_count(desktop);
    for (int i = 0; i < apps && budget > 0; ++i) {
      auto app = child_at(desktop, i);
      // Our own windows answer on the window thread, which may be the one waiting for
      // this answer: they are never searched.
      if (!app || process_id(*app) == own_pid_) continue;
      const int windows = child_count(*app);
      for (int w = 0; w < windows && budget > 0; ++w) {
        auto window = child_at(*app, w);
        if (!window) continue;
        auto window_states = states(*window);
        if (!window_states || !contains(*window_states, ATSPI_STATE_ACTIVE)) continue;
        if (auto found = search(*window, 0, budget)) return found;
      }
    }
    return std::nullopt;
  }

  std::optional<Ref> search(const Ref& node, int depth, int& budget) {
    if (--budget < 0 || depth > kMaxDepth) return std::nullopt;
    auto set = states(node);
    if (!set) return std::nullopt;
    if (contains(*set, ATSPI_STATE_FOCUSED)) return node;
    if (depth > 0 && !contains(*set, ATSPI_STATE_SHOWING)) return std::nullopt;
    const int children = child_count(node);
    for (int i = 0; i < children && budget > 0; ++i) {
      auto child = child_at(node, i);
      if (!child) continue;
      if (auto found = search(*child, depth + 1, budget)) return found;
    }
    return std::nullopt;
  }

  const int64_t own_pid_ = ::getpid();
  ForegroundProcess foreground_;
  std::optional<Ref> last_focused_;  // on the thread only
  std::chrono::milliseconds timeout_;
  ContextPtr context_;  // the thread's main context; woken from any thread
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  bool running_ = false;
  OwnConnectionPtr bus_;  // used on the thread only
  std::jthread thread_;
};

}  // namespace

base::Result<std::unique_ptr<Accessibility>> create_atspi_accessibility(
    std::chrono::milliseconds timeout, ForegroundProcess foreground) {
  auto a11y = std::make_unique<AtspiAccessibility>(timeout, std::move(foreground));
  auto started = a11y->start();
  if (!started.ok()) return started.error();
  return std::unique_ptr<Accessibility>(std::move(a11y));
}

}  // namespace talmora::platform::linux_backend
