// The program's start: from Program::start to the engine reported ready (the dictation
// controller with its speller, clinical terms and voice detector), and the resident
// memory of the program (with its web-view helper processes) two seconds after that.
// The sim variant measures our own start-up alone over the sim shell and desktop; the
// desktop variant (only with an X display) the GTK windows and the X11 and PulseAudio
// backends.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "dictation/sim_dictation_backends.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/shell/program.hpp"
#include "talmora/platform/sim/sim_audio_host.hpp"
#include "talmora/platform/sim/sim_shell.hpp"
#ifdef TALMORA_BENCH_DESKTOP
#include "talmora/desktop/dictation/linux_dictation_backends.hpp"
#include "talmora/platform/linux/linux_backend.hpp"
#endif

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;

// Resident bytes of a process and of every process below it.
double resident_bytes(pid_t pid) {
  double total = 0;
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long size = 0, resident = 0;
  if (statm >> size >> resident) total += double(resident) * double(::sysconf(_SC_PAGESIZE));
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "children");
    for (pid_t child = 0; in >> child;) total += resident_bytes(child);
  }
  return total;
}

ProgramParts bench_parts(const fs::path& home, bool desktop) {
  ProgramParts parts;
  parts.make_shell =
      [](platform::ShellOptions options) -> base::Result<std::unique_ptr<platform::Shell>> {
    platform::MonitorInfo monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true};
    return std::unique_ptr<platform::Shell>(
        std::make_unique<platform::sim::SimShell>(std::move(options), std::vector{monitor}));
  };
#ifdef TALMORA_BENCH_DESKTOP
  if (desktop) {
    parts.make_shell = [](platform::ShellOptions options) {
      return platform::linux_backend::create_gtk_shell(std::move(options));
    };
    parts.make_dictation_backends = linux_dictation_backends;
  }
#else
  (void)desktop;
#endif
  parts.make_audio_host = [] { return std::make_unique<platform::sim::SimAudioHost>(); };
  parts.make_dictation_backends = test_support::sim_dictation_backends;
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
  for (auto _ : state) {
    Program program(bench_parts(home, desktop));
    auto started = program.start(program_context());
    if (!started.ok()) {
      state.SkipWithError(started.error().message.c_str());
      break;
    }
    for (;;) {
      const auto status = program.app().engine_status->current();
      if (std::holds_alternative<ev::EngineReady>(status)) break;
      if (const auto* failed = std::get_if<ev::EngineFailed>(&status)) {
        state.SkipWithError(failed->reason.c_str());
        break;
      }
      std::this_thread::yield();
    }
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    rss = resident_bytes(::getpid());
    program.shell().quit(0);
    program.wait();
    state.ResumeTiming();
  }
  state.counters["resident_MiB_at_rest"] = rss / (1024.0 * 1024.0);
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
