// The program's start: from Program::start to the engine reported ready (the dictation
// controller with its speller, clinical terms and voice detector), and the resident
// memory of the program (with its web-view helper processes) at rest after that.
// The sim variant measures our own start-up alone over the sim shell and desktop; the
// desktop variant (only with an X display) the program as it runs, with the GTK windows
// and the X11, AT-SPI and PulseAudio backends, and also:
// - the time from Program::start to the main window's first paint: the moment its area
//   on the screen shows the page's drawing (more than a few colours) instead of an
//   empty frame or what lay below, and how long an empty frame was seen;
// - the CPU time of the program and its helper processes at rest (no dictation, from
//   25 s after the first paint), as a share of one core over TALMORA_BENCH_REST_SECONDS
//   (60 unless set);
// - in the same run, the resident memory (RSS and PSS) of a bare WebKitGTK window, with
//   WebKit's defaults, showing the same page (bare_web_view), and the program's as a
//   multiple of it.
// Run it inside scripts/test.d/desktop.sh, pinned to cores:
//   TALMORA_DESKTOP_COMMAND="taskset -c 2,3 build/release/bench/talmora_program_start_bench"
//   bash scripts/test.d/desktop.sh

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dictation/sim_dictation_backends.hpp"
#include "talmora/base/heap_reuse.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/grabacion/program_recordings.hpp"
#include "talmora/desktop/shell/program.hpp"
#include "talmora/platform/sim/sim_audio_host.hpp"
#include "talmora/platform/sim/sim_shell.hpp"
#ifdef TALMORA_BENCH_DESKTOP
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "talmora/desktop/dictation/linux_dictation_backends.hpp"
#include "talmora/platform/linux/linux_backend.hpp"
#endif

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;

// The heap behaves as in the program, which sets this at its start.
[[maybe_unused]] const bool kProgramHeap = (base::keep_freed_heap_for_reuse(), true);

// A process and every process below it.
std::vector<pid_t> process_tree(pid_t pid) {
  std::vector<pid_t> out{pid};
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "children");
    for (pid_t child = 0; in >> child;) {
      auto below = process_tree(child);
      out.insert(out.end(), below.begin(), below.end());
    }
  }
  return out;
}

std::string proc_file(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sum of one figure of each process over a process tree.
template <class Figure>
double over_tree(pid_t pid, Figure figure) {
  double total = 0;
  for (pid_t p : process_tree(pid)) total += figure(p);
  return total;
}

double resident_bytes(pid_t pid) {
  return over_tree(pid, [](pid_t p) {
    std::istringstream statm(proc_file(p, "statm"));
    long size = 0, resident = 0;
    return statm >> size >> resident ? double(resident) * double(::sysconf(_SC_PAGESIZE)) : 0.0;
  });
}

// Proportional set size: shared pages divided among their users.
double proportional_bytes(pid_t pid) {
  return over_tree(pid, [](pid_t p) {
    const std::string rollup = proc_file(p, "smaps_rollup");
    const auto at = rollup.find("\nPss:");
    return at == std::string::npos ? 0.0 : std::atof(rollup.c_str() + at + 5) * 1024.0;
  });
}

// Clock ticks of user and system time in a stat file.
double used_ticks(const std::string& stat) {
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double used = 0;
  // utime and stime are the 14th and 15th fields; the state (3rd) comes first here.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) used += std::atof(field.c_str());
  }
  return used;
}

// CPU seconds used so far (all threads, ended ones too), without the calling thread's:
// reading the figures of every thread costs CPU time, and the reader is not measured.
double cpu_seconds(pid_t pid) {
  const double ticks = over_tree(pid, [](pid_t p) {
    double used = used_ticks(proc_file(p, "stat"));
    if (p == ::getpid()) {
      const std::string reader = "task/" + std::to_string(::gettid()) + "/stat";
      used -= used_ticks(proc_file(p, reader.c_str()));
    }
    return used;
  });
  return ticks / double(::sysconf(_SC_CLK_TCK));
}

int web_processes(pid_t pid) {
  return int(over_tree(pid, [](pid_t p) {
    return proc_file(p, "comm").starts_with("WebKitWebProces") ? 1.0 : 0.0;
  }));
}

std::chrono::seconds rest_window() {
  const char* set = std::getenv("TALMORA_BENCH_REST_SECONDS");
  return std::chrono::seconds(set && std::atoi(set) > 0 ? std::atoi(set) : 60);
}

// How long the program settles after its engine is ready, and after that until it is at
// rest: the start's last work (the floating windows' pages, the display's frame clocks
// winding down, the web process giving back its start's memory) is done by then. Memory
// is read at rest, and the CPU time at rest counted from there; the bare window gets as
// long after its first paint.
constexpr auto kSettle = std::chrono::seconds(5);
constexpr auto kQuiet = std::chrono::seconds(20);

#ifdef TALMORA_BENCH_DESKTOP
// The colours on the screen at the points of a grid 16 px apart: inside the main
// window's frame, or over the whole screen when no window is given. An empty frame or
// the desktop gives one or two; the page's drawing many more.
std::set<unsigned long> screen_colours(Display* display, platform::WebWindow* window) {
  int x = 0, y = 0, width = DisplayWidth(display, 0), height = DisplayHeight(display, 0);
  if (window) {
    auto at = window->outer_position();
    auto size = window->outer_size();
    if (!at.ok() || !size.ok()) return {};
    x = std::max(0, at.value().x + 40);
    y = std::max(0, at.value().y + 80);
    width = std::min(int(size.value().width) - 80, width - x);
    height = std::min(int(size.value().height) - 120, height - y);
  }
  std::set<unsigned long> colours;
  if (width <= 0 || height <= 0) return colours;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width),
                            unsigned(height), AllPlanes, ZPixmap);
  if (!image) return colours;
  for (int py = 0; py < height; py += 16) {
    for (int px = 0; px < width; px += 16) colours.insert(XGetPixel(image, px, py));
  }
  XDestroyImage(image);
  return colours;
}
#endif

#ifdef TALMORA_BENCH_DESKTOP
// The resident and proportional bytes of bare_web_view once it has painted and settled
// as long as the program did.
std::optional<std::pair<double, double>> bare_web_view_memory() {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(TALMORA_BARE_WEB_VIEW), nullptr};
  // WebKit's defaults: the switches the platform layer set in this process at its start
  // are the program's, not the bare window's.
  std::vector<char*> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view var(*entry);
    if (!var.starts_with("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR=") &&
        !var.starts_with("WEBKIT_SKIA_ENABLE_CPU_RENDERING=")) {
      env.push_back(*entry);
    }
  }
  env.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, TALMORA_BARE_WEB_VIEW, &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::optional<std::pair<double, double>> memory;
  if (spawned == 0) {
    FILE* lines = ::fdopen(out[0], "r");
    char line[64] = {};
    if (lines && std::fgets(line, sizeof line, lines) && std::string_view(line) == "painted\n") {
      std::this_thread::sleep_for(kSettle + kQuiet);
      memory = std::pair{resident_bytes(pid), proportional_bytes(pid)};
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (lines) std::fclose(lines);
  } else {
    ::close(out[0]);
  }
  return memory;
}
#endif

ProgramParts bench_parts(const fs::path& home, bool desktop) {
  ProgramParts parts;
  parts.make_shell =
      [](platform::ShellOptions options) -> base::Result<std::unique_ptr<platform::Shell>> {
    platform::MonitorInfo monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true};
    return std::unique_ptr<platform::Shell>(
        std::make_unique<platform::sim::SimShell>(std::move(options), std::vector{monitor}));
  };
  parts.make_audio_host = [] { return std::make_unique<platform::sim::SimAudioHost>(); };
  parts.make_dictation_backends = test_support::sim_dictation_backends;
#ifdef TALMORA_BENCH_DESKTOP
  // The parts of the program itself (see main.cpp).
  if (desktop) {
    parts.make_shell = [](platform::ShellOptions options) {
      return platform::linux_backend::create_gtk_shell(std::move(options));
    };
    parts.make_audio_host = [] { return platform::linux_backend::create_pulse_audio_host(); };
    parts.make_dictation_backends = linux_dictation_backends;
    parts.make_recordings = make_program_recordings;
  }
#else
  (void)desktop;
#endif
  parts.paths = {home / "data", home / "data", home / "config"};
  parts.start_background_work = false;
  return parts;
}

void run_start(benchmark::State& state, bool desktop) {
  const fs::path home =
      fs::temp_directory_path() / ("norquill-bench-" + std::to_string(::getpid()));
  fs::create_directories(home / "data");
  std::ofstream(home / "data" / "settings.json") << R"({"advancedSpelling": false})";
  double rss = 0;
  double pss = 0;
  double cpu_percent = 0;
  int web = 0;
  std::atomic<double> first_paint_ms = 0;
  std::atomic<double> blank_ms = 0;  // seen on the screen before its first paint
  for (auto _ : state) {
#ifdef TALMORA_BENCH_DESKTOP
    std::set<unsigned long> before;
    if (desktop) {
      if (Display* display = XOpenDisplay(nullptr)) {
        before = screen_colours(display, nullptr);
        XCloseDisplay(display);
      }
    }
#endif
    const auto begin = std::chrono::steady_clock::now();
    Program program(bench_parts(home, desktop));
    auto started = program.start(program_context());
    if (!started.ok()) {
      state.SkipWithError(started.error().message.c_str());
      break;
    }
#ifdef TALMORA_BENCH_DESKTOP
    // The main window is shown at the end of the start: from then on a thread of its
    // own watches the screen, beside the engine's loading.
    std::jthread watcher;
    if (desktop) {
      watcher = std::jthread([&program, begin, before = std::move(before), &first_paint_ms,
                              &blank_ms](std::stop_token stop) {
        Display* display = XOpenDisplay(nullptr);
        auto main = program.shell().window("main");
        if (!display || !main) return;
        const auto since = [](auto from) {
          return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
              .count();
        };
        // Seen: a colour that the screen did not show before the start.
        std::optional<std::chrono::steady_clock::time_point> seen;
        for (; !stop.stop_requested(); std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
          const auto colours = screen_colours(display, main.get());
          const bool fresh = std::any_of(colours.begin(), colours.end(),
                                         [&](unsigned long c) { return !before.count(c); });
          if (!seen && fresh) seen = std::chrono::steady_clock::now();
          if (colours.size() > 8) {
            first_paint_ms = since(begin);
            blank_ms = seen ? since(*seen) : 0.0;
            break;
          }
        }
        XCloseDisplay(display);
      });
    }
#else
    (void)begin;
#endif
    for (;;) {
      const auto status = program.app().engine_status->current();
      if (std::holds_alternative<ev::EngineReady>(status)) break;
      if (const auto* failed = std::get_if<ev::EngineFailed>(&status)) {
        state.SkipWithError(failed->reason.c_str());
        break;
      }
      // Not a busy wait: on the two cores of a pinned run it would take a whole core
      // from the program's own start (its window and web process).
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.PauseTiming();
#ifdef TALMORA_BENCH_DESKTOP
    for (int i = 0; i < 6000 && watcher.joinable() && first_paint_ms == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (watcher.joinable()) {
      watcher.request_stop();
      watcher.join();
    }
#endif
    std::this_thread::sleep_for(desktop ? kSettle + kQuiet : std::chrono::seconds(2));
    rss = resident_bytes(::getpid());
    pss = proportional_bytes(::getpid());
    web = web_processes(::getpid());
    if (desktop) {
      const auto window = rest_window();
      const double used = cpu_seconds(::getpid());
      std::this_thread::sleep_for(window);
      cpu_percent = (cpu_seconds(::getpid()) - used) / double(window.count()) * 100.0;
    }
    program.shell().quit(0);
    program.wait();
    state.ResumeTiming();
  }
  constexpr double kMiB = 1024.0 * 1024.0;
  state.counters["resident_MiB_at_rest"] = rss / kMiB;
  if (desktop) {
    state.counters["start_to_first_paint_ms"] = first_paint_ms.load();
    state.counters["shown_empty_ms"] = blank_ms.load();
    state.counters["cpu_percent_at_rest"] = cpu_percent;
    state.counters["pss_MiB_at_rest"] = pss / kMiB;
    state.counters["web_processes"] = web;
#ifdef TALMORA_BENCH_DESKTOP
    if (auto bare = bare_web_view_memory()) {
      state.counters["bare_resident_MiB"] = bare->first / kMiB;
      state.counters["bare_pss_MiB"] = bare->second / kMiB;
      state.counters["resident_x_bare"] = rss / bare->first;
      state.counters["pss_x_bare"] = pss / bare->second;
    } else {
      state.SkipWithError("the bare web view did not paint");
    }
#endif
  }
  fs::remove_all(home);
}

void BM_StartToEngineReady_SimShell(benchmark::State& state) {
  run_start(state, false);
}
BENCHMARK(BM_StartToEngineReady_SimShell)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef TALMORA_BENCH_DESKTOP
void BM_StartToEngineReady_Desktop(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs an X display");
    return;
  }
  run_start(state, true);
}
// The window toolkit is set up once per process: one start only.
BENCHMARK(BM_StartToEngineReady_Desktop)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace
}  // namespace talmora::desktop
