/*
 * Runs a four-second microphone test on its own thread and reports it as events: the device name,
 * levels while blocks arrive, then the peak, or a single failure if the capture can't start.
 * test_microphone() passes to MicrophoneTests::start(), which launches microphone_test_thread()
 * and keeps the worker until a later start or the destructor clears it. The threads use the audio
 * host, clock, event sink and App by reference or pointer, so these must outlive the
 * MicrophoneTests object.
 */
#include "talmora/desktop/shell/mic_test.hpp"

#include <chrono>
#include <cmath>
#include <optional>

#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/float_json.hpp"
#include "talmora/desktop/dictation/microphone_test.hpp"
#include "talmora/desktop/registro/registro_file.hpp"

namespace talmora::desktop {

namespace {

using namespace std::chrono_literals;

constexpr auto kTestLength = 4s;
// Also bounds how long the loop waits for a block before it looks at the stop token and the
// deadline again.
constexpr auto kBlockWait = 200ms;
constexpr auto kLevelInterval = 80ms;

void emit(EventSink& events, const MicTestEvent& event) {
  events.emit_all(kMicTestEventName, mic_test_event_json(event));
}

}  // namespace

base::JsonValue mic_test_event_json(const MicTestEvent& event) {
  struct Visitor {
    base::JsonValue operator()(const mic::Device& e) const {
      return base::JsonObject{{"kind", "device"}, {"name", e.name}};
    }
    base::JsonValue operator()(const mic::Level& e) const {
      return base::JsonObject{{"kind", "level"}, {"value", float_json(e.value)}};
    }
    base::JsonValue operator()(const mic::Done& e) const {
      return base::JsonObject{{"kind", "done"}, {"peak", float_json(e.peak)}};
    }
    base::JsonValue operator()(const mic::Failed& e) const {
      return base::JsonObject{{"kind", "failed"}, {"reason", e.reason}};
    }
  };
  return std::visit(Visitor{}, event);
}

void microphone_test_thread(platform::AudioHost& host, base::Clock& clock, EventSink& events,
                            std::stop_token stop, const App* app) {
  // Declared outside the block below because the peak is still needed after the capture is
  // destroyed.
  float peak = 0;
  {
    auto test = spawn_microphone_test(host, clock, std::nullopt);
    if (!test.ok()) {
      emit(events, mic::Failed{test.error().message});
      if (app) log_library_failure(*app, "micrófono", test.error().message, test.error().detail);
      return;
    }
    emit(events, mic::Device{test->device_name()});
    const auto deadline = clock.now() + kTestLength;
    auto last_level = clock.now();
    while (clock.now() < deadline && !stop.stop_requested()) {
      auto block = test->blocks().recv_until(clock, clock.now() + kBlockWait);
      if (!block.ok()) {
        if (block.error().message == base::kChannelClosed) {
          // The capture ended and no block will come: wait out the test.
          clock.sleep_for(std::min<base::Clock::Duration>(kBlockWait, deadline - clock.now()),
                          stop);
        }
        continue;
      }
      // Wipes the recorded sound from the buffer; the rest of the loop uses just block->level, a
      // separate field.
      std::fill(block->samples.begin(), block->samples.end(), 0.0f);
      const float level = block->level;
      // Thins the level events: blocks every 30 ms would send one at 90, 180 and 270 ms. The peak
      // below still counts the blocks in between.
      if (clock.now() - last_level >= kLevelInterval) {
        emit(events, mic::Level{level});
        last_level = clock.now();
      }
      if (!std::isnan(level)) peak = std::max(peak, level);
    }
  }  // the capture stops here, its thread joined
  emit(events, mic::Done{peak});
}

MicrophoneTests::~MicrophoneTests() {
  std::vector<Worker> workers;
  {
    // The workers are taken out under the lock and joined after it is released.
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  // Asks the whole list to stop before the first join, so that the threads wind down together and
  // their waits overlap instead of adding up.
  for (auto& w : workers) w.thread.request_stop();
  // Joined as they go out of scope.
}

void MicrophoneTests::start(const App* app) {
  std::lock_guard lock(mutex_);
  // Erasing a worker joins its thread; done is set as the thread's last step, so that join is
  // short. A test still running is left alone, so tests can overlap.
  std::erase_if(workers_, [](const Worker& w) { return w.done->load(); });
  // Owned by both the Worker and its thread, so the flag stays valid whichever goes first.
  auto done = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back({done, std::jthread([this, done, app](std::stop_token stop) {
                        try {
                          microphone_test_thread(host_, clock_, events_, stop, app);
                        } catch (...) {
                          // A failed test ends its own thread only.
                        }
                        *done = true;
                      })});
}

void test_microphone(const App& app) {
  if (app.microphone_tests) app.microphone_tests->start(&app);
}

}  // namespace talmora::desktop
