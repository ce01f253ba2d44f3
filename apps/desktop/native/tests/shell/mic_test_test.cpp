/*
 * Checks the microphone test from its JSON events up to its threads, with a simulated audio host
 * in place of a real device. Blocks pushed into the host are metered by microphone_test_thread,
 * which reports to an EventSink; the recording sink lets the test's thread wait for those reports.
 * Because the metering depends on time, the main test uses a manual clock and moves it only once
 * the worker has taken each pushed block. The last test uses the system clock and the owning
 * MicrophoneTests object instead.
 */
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
    // Other events are dropped before they are stored, so they never count towards wait_for.
    if (event != kMicTestEventName) return;
    events_.push_back(base::write_json_compact(payload));
    changed_.notify_all();
  }
  void emit_to(std::string_view, std::string_view, const base::JsonValue&) override {}

  // Returns a copy of all events so far, which may be more than `count`, or fewer if 5 s pass
  // first; callers find a timeout by comparing the contents.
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

// A manual clock that also tells when its waiter has taken `n` items in all and is
// waiting with nothing left to take: the test then knows which time each block met.
class ObservedClock final : public base::Clock {
 public:
  TimePoint now() const override { return inner_.now(); }
  WallTime wall_now() const override { return inner_.wall_now(); }
  bool sleep_for(Duration d, std::stop_token stop) override { return inner_.sleep_for(d, stop); }
  bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                  TimePoint deadline, const std::function<bool()>& pred,
                  std::stop_token stop) override {
    // The real predicate is wrapped rather than replaced, so the waiter behaves as with the plain
    // manual clock. Each true answer counts as one item taken, and a false one means that the
    // waiter found nothing and goes on waiting.
    return inner_.wait_until(
        lock, cv, deadline,
        [&] {
          const bool ready = pred();
          std::lock_guard l(mutex_);
          taken_ += ready;
          idle_ = !ready;
          changed_.notify_all();
          return ready;
        },
        stop);
  }
  void advance(Duration d) { inner_.advance(d); }
  void reset_taken() {
    std::lock_guard l(mutex_);
    taken_ = 0;
  }
  // Both conditions are needed: idle alone may still be left from before the push, and the count
  // alone may be reached while the last item is being handled. `taken` counts from the last
  // reset_taken(), not from the previous call.
  bool wait_idle_after(int taken) {
    std::unique_lock l(mutex_);
    return changed_.wait_for(l, 5s, [&] { return idle_ && taken_ >= taken; });
  }

 private:
  base::ManualClock inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int taken_ = 0;
  bool idle_ = false;
};

TEST(MicTestEvent, WritesKindFirstAndNullForANonFiniteFloat) {
  // The value is written with a float's own short digits; widened to double, 0.0123f would show a
  // longer tail.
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
  // Declared before the thread, as is the sink, so that both outlive it: the jthread joins before
  // they are destroyed.
  ObservedClock clock;
  RecordingSink sink;
  std::jthread test([&] { microphone_test_thread(host_, clock, sink); });
  ASSERT_EQ(sink.wait_for(1).at(0), R"({"kind":"device","name":"Micrófono USB"})");
  clock.reset_taken();  // the capture's start-up answer was one

  host_.push_f32("a", {0.5f, -0.5f});  // at once: counts for the peak only
  ASSERT_TRUE(clock.wait_idle_after(1));
  clock.advance(80ms);
  host_.push_f32("a", {NAN});            // 80 ms after the device: metered, as null
  host_.push_f32("a", {0.75f, -0.75f});  // too soon after: no event, but the peak
  ASSERT_TRUE(clock.wait_idle_after(3));
  // Now at 180 ms, 100 ms after the last level event, so the next block is metered again.
  clock.advance(100ms);
  host_.push_f32("a", {0.25f});
  ASSERT_TRUE(clock.wait_idle_after(4));
  // Takes the clock to 4.18 s in all, by which the test has run its time and the thread ends by
  // itself.
  clock.advance(4s);
  test.join();

  // The thread has been joined, so no event can follow and the comparison also rules out extra
  // ones. The peak is 0.75 from the block that gave no event; the NaN block did not disturb it.
  EXPECT_EQ(sink.wait_for(4), (std::vector<std::string>{
                                  R"({"kind":"device","name":"Micrófono USB"})",
                                  R"({"kind":"level","value":null})",
                                  R"({"kind":"level","value":0.25})",
                                  R"({"kind":"done","peak":0.75})",
                              }));
  EXPECT_EQ(host_.open_streams(), 0) << "the capture is stopped before done";
}

TEST_F(MicrophoneTestThreadTest, NoMicrophoneGivesOnlyFailed) {
  // The device stays in the host; only the default is taken away, and that alone makes the test
  // fail without a device event.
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
    // No audio is pushed, so the first two events are the device reports of the two runs: both are
    // under way when the owner is destroyed.
    sink_.wait_for(2);
  }
  auto events = sink_.wait_for(4);
  // Counted rather than compared in order, since the two threads may interleave. The peak is 0.0
  // because no block arrived.
  EXPECT_EQ(std::count(events.begin(), events.end(), R"({"kind":"done","peak":0.0})"), 2)
      << testing::PrintToString(events);
  EXPECT_EQ(host_.open_streams(), 0);
}

}  // namespace
}  // namespace talmora::desktop
