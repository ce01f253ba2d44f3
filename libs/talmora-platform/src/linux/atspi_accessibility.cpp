// AT-SPI 2 queries, all on one thread of our own that owns the accessibility bus
// connection and its main context. A caller waits for its answer at most the time-out;
// a late answer is dropped. Every AT-SPI call is a synchronous D-Bus round trip to the
// target application, which may be slow or hung: hence the thread and the time-outs.
//
// While the dictation chord is held our key grab takes the focus from the application
// in front, and GTK then reports neither an active window nor a focused element. The
// thread therefore looks for the focus now and then while it is idle and remembers the
// last focused element; a search that finds no focus falls back on it as long as its
// process still owns the window in front.

#include <atspi/atspi.h>

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "talmora/base/unicode.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::platform::linux_backend {

namespace {

// Bounds on one search for the focused element, so a huge tree cannot stall us.
constexpr int kMaxNodes = 4000;
constexpr int kMaxDepth = 40;
constexpr int64_t kMaxRangeChars = 2000;
// How often an idle thread looks for the focus, to know it when a grab hides it: often
// while the last look found none (a window just came to the front), seldom once found.
constexpr auto kFocusPoll = std::chrono::milliseconds(700);
constexpr auto kFocusRetry = std::chrono::milliseconds(300);

struct ObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, ObjectUnref>;

void clear_error(GError** e) {
  g_clear_error(e);
}

bool has_state(AtspiAccessible* a, AtspiStateType state) {
  GPtr<AtspiStateSet> set(atspi_accessible_get_state_set(a));
  return set && atspi_state_set_contains(set.get(), state);
}

std::string element_id(AtspiAccessible* a) {
  AtspiObject* o = ATSPI_OBJECT(a);
  const char* bus = o->app && o->app->bus_name ? o->app->bus_name : "";
  return std::string(bus) + ":" + (o->path ? o->path : "");
}

class AtspiAccessibility final : public Accessibility {
 public:
  AtspiAccessibility(std::chrono::milliseconds timeout, ForegroundProcess foreground)
      : foreground_(std::move(foreground)), timeout_(timeout) {}

  ~AtspiAccessibility() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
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
      GPtr<AtspiAccessible> focused(find_focused());
      if (!focused) return std::nullopt;
      return describe(focused.get());
    });
  }

  std::optional<CaretText> text_before_caret(int64_t n) override {
    return ask<std::optional<CaretText>>([this, n]() -> std::optional<CaretText> {
      GPtr<AtspiAccessible> focused(find_focused());
      if (!focused || n < 0) return std::nullopt;
      GPtr<AtspiText> text(atspi_accessible_get_text_iface(focused.get()));
      if (!text) return std::nullopt;
      GError* error = nullptr;
      CaretText out;
      out.element = describe(focused.get());
      out.caret = atspi_text_get_caret_offset(text.get(), &error);
      if (error) return clear_error(&error), std::nullopt;
      out.selection_end = out.caret;
      if (atspi_text_get_n_selections(text.get(), nullptr) > 0) {
        AtspiRange* range = atspi_text_get_selection(text.get(), 0, nullptr);
        if (range) {
          if (range->end_offset > range->start_offset) {
            out.caret = range->start_offset;
            out.selection_end = range->end_offset;
          }
          g_free(range);
        }
      }
      out.start = std::max<int64_t>(0, out.caret - n);
      gchar* chars = atspi_text_get_text(text.get(), static_cast<gint>(out.start),
                                         static_cast<gint>(out.caret), &error);
      if (error || !chars) return clear_error(&error), g_free(chars), std::nullopt;
      out.text = chars;
      g_free(chars);
      return out;
    });
  }

  std::optional<ScreenRect> caret_rect() override {
    return ask<std::optional<ScreenRect>>([this]() -> std::optional<ScreenRect> {
      GPtr<AtspiAccessible> focused(find_focused());
      if (!focused) return std::nullopt;
      GPtr<AtspiText> text(atspi_accessible_get_text_iface(focused.get()));
      if (!text) return std::nullopt;
      const gint caret = atspi_text_get_caret_offset(text.get(), nullptr);
      if (caret < 0) return std::nullopt;
      if (auto at = extents(text.get(), caret); at && at->height > 0) {
        return ScreenRect{at->x, at->y, 1.0, at->height};
      }
      // At the end of a line the caret has no character: use the right edge of the
      // character before it.
      if (caret > 0) {
        if (auto before = extents(text.get(), caret - 1); before && before->height > 0) {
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
      GPtr<AtspiAccessible> focused(find_focused());
      if (!focused || element_id(focused.get()) != element.id) return lines;
      GPtr<AtspiText> text(atspi_accessible_get_text_iface(focused.get()));
      if (!text) return lines;
      for (int64_t i = start; i < end; ++i) {
        auto r = extents(text.get(), static_cast<gint>(i));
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
    cv_.notify_all();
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
      const int init = atspi_init();
      if (init != 0 && init != 1) {
        started.set_value(base::error("No se pudo conectar con la accesibilidad (AT-SPI)."));
      } else {
        atspi_set_timeout(static_cast<int>(timeout_.count()), static_cast<int>(timeout_.count()));
        {
          std::lock_guard lock(mutex_);
          running_ = true;
        }
        started.set_value({});
        loop();
      }
    } catch (...) {
      // Callers see every later query time out.
    }
    {
      std::lock_guard lock(mutex_);
      running_ = false;
      queue_.clear();
    }
  }

  void loop() {
    base::Clock& clock = base::system_clock();
    auto last_search = clock.now();
    while (true) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        clock.wait_for(lock, cv_, kFocusRetry, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        if (!queue_.empty()) {
          job = std::move(queue_.front());
          queue_.pop_front();
        }
      }
      if (!job && clock.now() - last_search >= (focus_seen_ ? kFocusPoll : kFocusRetry)) {
        job = [this] { GPtr<AtspiAccessible> found(find_focused()); };
      }
      if (job) {
        last_search = clock.now();
        try {
          job();
        } catch (...) {
          // The caller times out.
        }
      }
    }
  }

  FocusedElement describe(AtspiAccessible* a) {
    FocusedElement e;
    e.id = element_id(a);
    e.process_id = atspi_accessible_get_process_id(a, nullptr);
    GPtr<AtspiText> text(atspi_accessible_get_text_iface(a));
    e.is_text = text != nullptr;
    return e;
  }

  std::optional<ScreenRect> extents(AtspiText* text, gint offset) {
    GError* error = nullptr;
    AtspiRect* r = atspi_text_get_character_extents(text, offset, ATSPI_COORD_TYPE_SCREEN, &error);
    if (error || !r) return clear_error(&error), std::nullopt;
    ScreenRect out{double(r->x), double(r->y), double(r->width), double(r->height)};
    g_free(r);
    return out;
  }

  // The focused object of the active window of the active application, else the one
  // remembered while the application in front still is the one that holds it.
  AtspiAccessible* find_focused() {
    AtspiAccessible* found = search_focused();
    focus_seen_ = found != nullptr;
    if (found) {
      last_focused_.reset(ATSPI_ACCESSIBLE(g_object_ref(found)));
      return found;
    }
    if (!last_focused_ || !foreground_) return nullptr;
    const auto front = foreground_();
    atspi_accessible_clear_cache(last_focused_.get());
    if (!front || *front != atspi_accessible_get_process_id(last_focused_.get(), nullptr) ||
        !has_state(last_focused_.get(), ATSPI_STATE_SHOWING)) {
      return nullptr;
    }
    return ATSPI_ACCESSIBLE(g_object_ref(last_focused_.get()));
  }

  // A depth-first search for the FOCUSED state that skips subtrees which are not showing.
  AtspiAccessible* search_focused() {
    GPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return nullptr;
    int budget = kMaxNodes;
    const gint apps = atspi_accessible_get_child_count(desktop.get(), nullptr);
    for (gint i = 0; i < apps && budget > 0; ++i) {
      GPtr<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
      // Our own windows answer on the window thread, which may be the one waiting for
      // this answer: they are never searched.
      if (!app || atspi_accessible_get_process_id(app.get(), nullptr) == own_pid_) continue;
      // libatspi caches states and keeps them fresh from the bus's signals, which it
      // dispatches on the window thread's main loop, if at all: read them anew.
      atspi_accessible_clear_cache(app.get());
      const gint windows = atspi_accessible_get_child_count(app.get(), nullptr);
      for (gint w = 0; w < windows && budget > 0; ++w) {
        GPtr<AtspiAccessible> window(atspi_accessible_get_child_at_index(app.get(), w, nullptr));
        if (!window || !has_state(window.get(), ATSPI_STATE_ACTIVE)) continue;
        if (AtspiAccessible* found = search(window.get(), 0, budget)) return found;
      }
    }
    return nullptr;
  }

  AtspiAccessible* search(AtspiAccessible* node, int depth, int& budget) {
    if (--budget < 0 || depth > kMaxDepth) return nullptr;
    GPtr<AtspiStateSet> states(atspi_accessible_get_state_set(node));
    if (!states) return nullptr;
    if (atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED)) {
      return ATSPI_ACCESSIBLE(g_object_ref(node));
    }
    if (depth > 0 && !atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING)) return nullptr;
    const gint children = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < children && budget > 0; ++i) {
      GPtr<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, i, nullptr));
      if (!child) continue;
      if (AtspiAccessible* found = search(child.get(), depth + 1, budget)) return found;
    }
    return nullptr;
  }

  const guint own_pid_ = static_cast<guint>(::getpid());
  ForegroundProcess foreground_;
  GPtr<AtspiAccessible> last_focused_;  // these two on the thread only
  bool focus_seen_ = false;
  std::chrono::milliseconds timeout_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  bool running_ = false;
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
