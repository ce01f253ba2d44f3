#pragma once
// The settings page's microphone check: four seconds from the default input device,
// a live level meter and the highest level heard, all as "mic-test" events.
//
// Threads: each test runs on a thread owned by MicrophoneTests, which stops and joins
// them when it goes; several tests may run at once.

#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "talmora/base/clock.hpp"
#include "talmora/base/json.hpp"
#include "talmora/desktop/event_sink.hpp"
#include "talmora/platform/audio_capture.hpp"

namespace talmora::desktop {

struct App;

inline constexpr char kMicTestEventName[] = "mic-test";

namespace mic {
struct Device {
  std::string name;
};
struct Level {
  float value = 0;
};
struct Done {
  float peak = 0;
};
struct Failed {
  std::string reason;
};
}  // namespace mic

using MicTestEvent = std::variant<mic::Device, mic::Level, mic::Done, mic::Failed>;

// {"kind":"level","value":0.0123}; a float that is not finite is null.
base::JsonValue mic_test_event_json(const MicTestEvent& event);

// One whole test; emits to every window. A stop ends the capture early with "done". A
// failure whose library said more in its own words is written to `app`'s registro.txt.
void microphone_test_thread(platform::AudioHost& host, base::Clock& clock, EventSink& events,
                            std::stop_token stop = {}, const App* app = nullptr);

class MicrophoneTests {
 public:
  MicrophoneTests(platform::AudioHost& host, base::Clock& clock, EventSink& events)
      : host_(host), clock_(clock), events_(events) {}
  ~MicrophoneTests();
  MicrophoneTests(const MicrophoneTests&) = delete;
  MicrophoneTests& operator=(const MicrophoneTests&) = delete;

  // Starts a test on a thread of its own and returns at once; `app` (which outlives
  // this) gets the failures' details in its registro.txt.
  void start(const App* app = nullptr);

 private:
  platform::AudioHost& host_;
  base::Clock& clock_;
  EventSink& events_;
  struct Worker {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };
  std::mutex mutex_;
  std::vector<Worker> workers_;
};

// The command test_microphone: starts a test through App::microphone_tests.
void test_microphone(const App& app);

}  // namespace talmora::desktop
