#include "talmora/desktop/shell/mic_test.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>

#include "talmora/platform/sim/sim_audio_host.hpp"

namespace talmora::desktop {
namespace {

using namespace std::chrono_literals;
using platform::InputConfig;
using platform::SampleFormat;
using platform::sim::SimAudioHost;

// Keeps the "mic-test" payloads as compact JSON and lets the test wait for them.
class RecordingSink final : public EventSink {
 public:
  void emit_all(std::string_view event, const base::JsonValue& payload) override {
    std::lock_guard lock(mutex_);
    if (event == kMicTestEventName) events_.push_back(base::write_json_compact(payload));
    changed_.notify_all();
  }
  void emit_to(std::string_view, std::string_view, const base::JsonValue&) override {}

  std::vector<std::string> wait_for(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return events_.size() >= count; });
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

TEST(MicTestEvent, WritesKindFirstAndNullForANonFiniteFloat) {
  EXPECT_EQ(base::write_json_compact(mic_test_event_json(mic::Level{0.0123f})),
            R"({"kind":"level","value":0.0123})");
  EXPECT_EQ(base::write_json_compact(mic_test_event_json(mic::Level{NAN})),
            R"({"kind":"level","value":null})");
  EXPECT_EQ(base::write_json_compact(mic_test_event_json(mic::Device{"Micrófono"})),
            R"({"kind":"device","name":"Micrófono"})");
  EXPECT_EQ(base::write_json_compact(mic_test_event_json(mic::Done{0.5f})),
            R"({"kind":"done","peak":0.5})");
  EXPECT_EQ(base::write_json_compact(mic_test_event_json(mic::Failed{"no microphone found"})),
            R"({"kind":"failed","reason":"no microphone found"})");
}

class MicrophoneTestThreadTest : public ::testing::Test {
 protected:
  MicrophoneTestThreadTest() {
    host_.add_device({"a", "Micrófono USB"}, InputConfig{1, 16000, SampleFormat::kF32});
    host_.set_default("a");
  }
  SimAudioHost host_;
  base::ManualClock clock_;
  RecordingSink sink_;
};

TEST_F(MicrophoneTestThreadTest, MetersEveryEightyMillisecondsAndEndsWithThePeak) {
  std::jthread test([&] { microphone_test_thread(host_, clock_, sink_); });
  ASSERT_EQ(sink_.wait_for(1).at(0), R"({"kind":"device","name":"Micrófono USB"})");
  ASSERT_TRUE(clock_.wait_for_waiters(1));

  host_.push_f32("a", {0.5f, -0.5f});  // at once: counts for the peak only
  clock_.advance(80ms);
  host_.push_f32("a", {NAN});            // 80 ms after the device: metered, as null
  host_.push_f32("a", {0.75f, -0.75f});  // too soon after: no event, but it counts for the peak
  clock_.advance(100ms);
  host_.push_f32("a", {0.25f});
  auto events = sink_.wait_for(3);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1], R"({"kind":"level","value":null})");
  EXPECT_EQ(events[2], R"({"kind":"level","value":0.25})");

  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(clock_.wait_for_waiters(1));
    clock_.advance(200ms);
  }
  test.join();
  events = sink_.wait_for(4);
  EXPECT_EQ(events.back(), R"({"kind":"done","peak":0.75})");
  EXPECT_EQ(host_.open_streams(), 0) << "the capture is stopped before done";
}

TEST_F(MicrophoneTestThreadTest, NoMicrophoneGivesOnlyFailed) {
  host_.set_default(std::nullopt);
  microphone_test_thread(host_, clock_, sink_);
  EXPECT_EQ(sink_.wait_for(1),
            (std::vector<std::string>{R"({"kind":"failed","reason":"no microphone found"})"}));
}

TEST_F(MicrophoneTestThreadTest, DroppingTheOwnerStopsRunningTests) {
  {
    // The real clock: a stopped test notices within one wait of 200 ms.
    MicrophoneTests tests(host_, base::system_clock(), sink_);
    tests.start();
    tests.start();
    sink_.wait_for(2);
  }
  auto events = sink_.wait_for(4);
  EXPECT_EQ(std::count(events.begin(), events.end(), R"({"kind":"done","peak":0})"), 2);
  EXPECT_EQ(host_.open_streams(), 0);
}

}  // namespace
}  // namespace talmora::desktop
