// One dictation through the real controller, session and text pipeline, over the sim
// desktop and microphone and the loopback service stand-in that answers at once: the
// time from the release of the shortcut to the first character typed (the 400 ms tail
// included; "beyond_tail_ms" is what follows it), for 5 s and 30 s of speech fed in
// 100 ms blocks that the session has taken before the release, as they would be in
// real time. A second benchmark dictates 100 times and compares the resident memory
// after the first and after the last dictation.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "support/audio_fixtures.hpp"
#include "talmora/base/json.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_audio.hpp"
#include "talmora/desktop/dictation/dictation_controller.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/dictation/dictation_flags.hpp"
#include "talmora/desktop/event_sink.hpp"
#include "talmora/platform/sim/sim_audio_host.hpp"
#include "talmora/platform/sim/sim_desktop.hpp"
#include "talmora/platform/sim/sim_keyboard_hook.hpp"
#include "talmora/platform/sim/sim_shell.hpp"
#include "talmora/tools/service_standin.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Window id shared by the simulated window, the focus and the field the text is typed into.
constexpr uint64_t kEditor = 1;

// The second field of statm is resident memory in pages: 25600 pages of 4096 bytes give 100 MiB.
// If the file cannot be read, the result is 0.
double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Counts events by kind.
class CountingSink final : public EventSink {
 public:
  // The kind is recognised by the start of the compact JSON, so this relies on "kind" being the
  // payload's first member. Each dictation event wakes the waiter to test its condition again.
  void emit_all(std::string_view event, const base::JsonValue& payload) override {
    if (event != "dictation") return;
    std::string text = base::write_json_compact(payload);
    std::lock_guard lock(mutex_);
    if (text.starts_with(R"({"kind":"level")")) ++levels_;
    if (text.starts_with(R"({"kind":"stopped")")) ++stopped_;
    if (text.starts_with(R"({"kind":"listening")")) ++listening_;
    changed_.notify_all();
  }
  void emit_to(std::string_view, std::string_view event, const base::JsonValue& payload) override {
    emit_all(event, payload);
  }
  struct Counts {
    size_t levels = 0, stopped = 0, listening = 0;
  };
  // The counters are never reset: a caller takes a snapshot first and then waits for counts above
  // it.
  Counts counts() {
    std::lock_guard lock(mutex_);
    return Counts{levels_, stopped_, listening_};
  }
  // Waits (at most 60 s) until the counts satisfy `done`.
  bool wait(const std::function<bool(const Counts&)>& done) {
    // The condition runs with mutex_ held, so it must use the counts it is given; calling counts()
    // from it would deadlock. After a timeout the result is false unless the condition holds by
    // then.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
      return done(Counts{levels_, stopped_, listening_});
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t levels_ = 0, stopped_ = 0, listening_ = 0;
};

// Spoken Spanish of about `seconds`, at 16 kHz.
std::vector<float> speech_of(double seconds) {
  // Synthesised once per process; without a result each call returns an empty vector, which the
  // benchmarks report as an error.
  static const std::optional<std::vector<float>> sentence =
      nube::testing::spoken(nube::testing::kSentence);
  std::vector<float> out;
  if (!sentence) return out;
  while (static_cast<double>(out.size()) < seconds * 16000) {
    nube::testing::append(out, *sentence);
    nube::testing::append(out, nube::testing::silence(0.3));
  }
  // Cuts the last repetition to the exact length: 5 s gives 80000 samples.
  out.resize(static_cast<size_t>(seconds * 16000));
  return out;
}

class DictationBench {
 public:
  DictationBench() {
    home_ = fs::temp_directory_path() / ("norquill-dictation-bench-" + std::to_string(::getpid()));
    fs::create_directories(home_ / "data");
    app_.paths.data_dir = home_ / "data";
    app_.events = &sink_;
    app_.service_api_base = service_.api_base();
    app_.shell = &shell_;
    app_.controller = &controller_;
    app_.engine_status = &engine_status_;
    platform::WindowOptions main;
    main.label = "main";
    (void)shell_.create_window(main);

    audio_.add_device({"mic", "Micrófono"}, {1, 16000, platform::SampleFormat::kF32});
    audio_.set_default("mic");
    desktop_.add_window(platform::sim::SimWindow{
        kEditor, 100, "gedit", platform::Elevation::kNo, {0, 0, 800, 600}});
    desktop_.focus(kEditor);
    // Only the first character after a reset is timed: the exchange succeeds while the value is 0
    // and fails for the later ones.
    keys_.on_character([this](size_t) {
      int64_t none = 0;
      first_char_.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
    });

    services_.desktop = inject::Desktop{&desktop_, &desktop_, &keys_, &base::system_clock()};
    services_.audio = &audio_;
    services_.keyboard_hook =
        [](platform::KeyboardHookSink& sink, platform::KeyboardHookOptions options,
           base::Clock& clock) -> base::Result<std::unique_ptr<platform::KeyboardHook>> {
      return std::unique_ptr<platform::KeyboardHook>(
          std::make_unique<platform::sim::SimKeyboardHook>(sink, options, clock));
    };
    services_.access_token = [] { return base::Secret(std::string("token-de-prueba")); };
    // Started last, since app_ and services_ must be filled in before the controller works with
    // them. The receiving end leaves channel_ here.
    thread_ = spawn_dictation_controller(app_, services_, std::move(channel_.second));
    // Any status other than loading ends the wait, a failure included; ready() tells which it was.
    while (std::holds_alternative<ev::EngineLoading>(engine_status_.current())) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // The controller is closed before the join, which waits for its thread to end; the data folder
  // goes only after that.
  ~DictationBench() {
    controller_.close();
    thread_.join();
    fs::remove_all(home_);
  }

  bool ready() const { return std::holds_alternative<ev::EngineReady>(engine_status_.current()); }

  // One dictation; the time from the release to the first typed character.
  std::optional<Clock::duration> dictate(const std::vector<float>& samples) {
    service_.push_transcription_reply(tools::ServiceStandin::TranscriptionReply::text(
        "paciente con tensión de ciento veinte sobre ochenta y temperatura de treinta y seis "
        "coma ocho grados punto"));
    desktop_.set_field(kEditor, "", 0);
    first_char_.store(0);
    // Taken before the press: an event already counted in the snapshot would be missed by the
    // waits below, which would then run to their 60 s limit.
    const CountingSink::Counts before = sink_.counts();
    send_controller_command(controller_, cmd::Hotkey{HotkeyEvent::kPressed});
    if (!sink_.wait([&](auto& c) { return c.listening > before.listening; })) return std::nullopt;
    size_t blocks = 0;
    // Blocks of 1600 samples are 100 ms at 16 kHz, so 5 s makes 50; std::min shortens the last one
    // if the length is not a multiple.
    for (size_t i = 0; i < samples.size(); i += 1600, ++blocks) {
      audio_.push_f32("mic", std::vector<float>(samples.begin() + static_cast<ptrdiff_t>(i),
                                                samples.begin() + static_cast<ptrdiff_t>(std::min(
                                                                      samples.size(), i + 1600))));
    }
    // One level event is expected per block, so this count shows that the session has taken the
    // audio before the release.
    if (!sink_.wait([&](auto& c) { return c.levels >= before.levels + blocks; }))
      return std::nullopt;
    const auto released = Clock::now();
    send_controller_command(controller_, cmd::Hotkey{HotkeyEvent::kReleased});
    if (!sink_.wait([&](auto& c) { return c.stopped > before.stopped; })) return std::nullopt;
    // Let the controller join the ended session before the next press.
    while (dictation_flags().dictation_busy.load()) std::this_thread::yield();
    const int64_t typed = first_char_.load();
    // Zero means that no character had been typed by the time the session ended.
    if (typed == 0) return std::nullopt;
    return Clock::time_point(Clock::duration(typed)) - released;
  }

 private:
  fs::path home_;
  CountingSink sink_;
  tools::ServiceStandin service_;
  platform::sim::SimShell shell_{{}};
  platform::sim::SimAudioHost audio_;
  platform::sim::SimDesktop desktop_;
  platform::sim::SimKeyInjector keys_{desktop_};
  std::atomic<int64_t> first_char_{0};  // steady-clock ticks of the first typed character
  EngineStatus engine_status_;
  // Must precede controller_, which is built from its sender.
  std::pair<base::Sender<ControllerCommand>, base::Receiver<ControllerCommand>> channel_ =
      base::make_channel<ControllerCommand>();
  Controller controller_{std::move(channel_.first)};
  App app_;
  DictationServices services_;
  // Declared last, so it is destroyed before the members its thread uses.
  std::jthread thread_;
};

// Built on first use and shared by both benchmarks; they check for speech first, so a run without
// it never starts the controller.
DictationBench& bench() {
  static DictationBench b;
  return b;
}

void BM_ReleaseToFirstTypedCharacter(benchmark::State& state) {
  const auto samples = speech_of(static_cast<double>(state.range(0)));
  if (samples.empty()) {
    state.SkipWithError("espeak-ng or sox missing");
    return;
  }
  if (!bench().ready()) {
    state.SkipWithError("the dictation engine did not start");
    return;
  }
  double total_ms = 0;
  for (auto _ : state) {
    auto took = bench().dictate(samples);
    if (!took) {
      state.SkipWithError("nothing was typed");
      return;
    }
    // Manual time counts just the span from release to typing; feeding the audio and waiting for
    // the session to end are left out.
    state.SetIterationTime(std::chrono::duration<double>(*took).count());
    total_ms += std::chrono::duration<double, std::milli>(*took).count();
  }
  // For example, a mean of 430 ms less the 400 ms tail gives 30.
  const double mean = total_ms / static_cast<double>(state.iterations());
  state.counters["beyond_tail_ms"] =
      mean - std::chrono::duration<double, std::milli>(kCaptureTail).count();
}
BENCHMARK(BM_ReleaseToFirstTypedCharacter)
    ->Arg(5)
    ->Arg(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_MemoryAfter100Dictations(benchmark::State& state) {
  const auto samples = speech_of(5);
  if (samples.empty() || !bench().ready()) {
    state.SkipWithError("no speech or no engine");
    return;
  }
  double first = 0, last = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      if (!bench().dictate(samples)) {
        state.SkipWithError("nothing was typed");
        return;
      }
      // The baseline follows the first dictation, so memory taken once by that dictation does not
      // count as growth. Since bench() is shared, dictations of an earlier benchmark in the same
      // process are already in it.
      if (i == 0) first = resident_mib();
    }
    last = resident_mib();
  }
  state.counters["resident_MiB_after_1"] = first;
  state.counters["resident_MiB_after_100"] = last;
  state.counters["growth_MiB"] = last - first;
}
// One iteration is the whole series; with more, first and last would keep only the final series'
// values.
BENCHMARK(BM_MemoryAfter100Dictations)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace talmora::desktop
