// The capture worker over the sim microphone. The waits run on a manual clock that
// the worker's quick answers never need to move.

#include "talmora/desktop/dictation/capture_worker.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <latch>

#include "forwarding_audio_host.hpp"
#include "talmora/platform/sim/sim_audio_host.hpp"

namespace talmora::desktop {
namespace {

using platform::AudioDevice;
using platform::InputConfig;
using platform::SampleFormat;
using platform::sim::SimAudioHost;

const AudioDevice kMic{"mic", "Micrófono interno"};
const AudioDevice kUsb{"usb", "Micrófono USB"};

// A stereo 48 kHz microphone as the default device. The tests make their worker as a local, so it
// ends before the host and the clock it uses.
class CaptureWorkerTest : public ::testing::Test {
 protected:
  CaptureWorkerTest() {
    host_.add_device(kMic, InputConfig{2, 48000, SampleFormat::kF32});
    host_.set_default(kMic.id);
  }

  // Every request is answered in order, so a Stop's answer means the worker is idle.
  void settle(const CaptureWorker& worker) { stop_capture(worker.requests(), clock_); }

  SimAudioHost host_;
  base::ManualClock clock_;
};

TEST_F(CaptureWorkerTest, TheDeviceOpensOncePausedAndEachStartPlaysIntoAFreshChannel) {
  CaptureWorker worker = spawn_capture_worker(host_);
  // The worker opens the device on its own thread, so the counts below are reliable only after
  // this answer.
  settle(worker);
  EXPECT_EQ(host_.open_streams(), 1);
  EXPECT_EQ(host_.playing_streams(), 0);

  auto session = open_microphone(worker.requests(), clock_);
  ASSERT_TRUE(session.ok()) << session.error().message;
  EXPECT_EQ(session->device_name, "Micrófono interno");
  EXPECT_EQ(host_.playing_streams(), 1);

  std::vector<float> stereo;
  // The left channel is 0.5 and the right alternates between 0.1 and -0.1, so the mono samples
  // alternate between 0.3 and 0.2.
  for (int frame = 0; frame < 480; ++frame) {
    stereo.push_back(0.5f);
    stereo.push_back(frame % 2 ? -0.1f : 0.1f);
  }
  // The result counts the playing streams that took the samples: 1 here, 0 after the pause.
  ASSERT_EQ(host_.push_f32(kMic.id, stereo), 1);
  stop_capture(session->requests, clock_);
  EXPECT_EQ(host_.playing_streams(), 0);
  EXPECT_EQ(host_.push_f32(kMic.id, stereo), 0) << "paused";

  // A block sent before Stop can still be read after it; only then does the channel report its
  // end.
  auto block = session->blocks.recv();
  ASSERT_TRUE(block);
  ASSERT_EQ(block->samples.size(), 480u);
  EXPECT_FLOAT_EQ(block->samples[0], 0.3f);
  EXPECT_FLOAT_EQ(block->samples[1], 0.2f);
  EXPECT_EQ(block->sample_rate, 48000u);
  // The mean square of 0.3 and 0.2 is 0.065, so the level is about 0.255.
  EXPECT_NEAR(block->level, std::sqrt((0.09 + 0.04) / 2), 1e-6);
  EXPECT_EQ(session->blocks.recv(), std::nullopt) << "Stop ends the dictation's channel";

  // The next dictation reuses the same stream.
  auto again = open_microphone(worker.requests(), clock_);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(host_.open_streams(), 1);
}

TEST_F(CaptureWorkerTest, ASecondStartEndsTheFirstChannelAndTakesTheBlocks) {
  CaptureWorker worker = spawn_capture_worker(host_);
  auto first = open_microphone(worker.requests(), clock_);
  auto second = open_microphone(worker.requests(), clock_);
  ASSERT_TRUE(first.ok() && second.ok());
  // One stereo frame, hence the single mono sample below. The sim delivers it during the call, so
  // try_recv finds it without waiting.
  host_.push_f32(kMic.id, {0.5f, 0.5f});
  EXPECT_EQ(first->blocks.recv(), std::nullopt);
  auto block = second->blocks.try_recv();
  ASSERT_TRUE(block);
  EXPECT_EQ(block->samples, std::vector<float>{0.5f});
}

TEST_F(CaptureWorkerTest, ALostDeviceEndsTheChannelAndTheNextStartOpensTheNewDefault) {
  CaptureWorker worker = spawn_capture_worker(host_);
  auto session = open_microphone(worker.requests(), clock_);
  ASSERT_TRUE(session.ok());
  host_.unplug(kMic.id);
  EXPECT_EQ(session->blocks.recv(), std::nullopt) << "closed before any Stop";

  // No device is left, so the Start is answered with the error text, which the worker also keeps
  // for last_open_error().
  auto none = open_microphone(worker.requests(), clock_);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message, "no microphone found");
  EXPECT_EQ(worker.last_open_error(), "no microphone found");

  host_.add_device(kUsb, InputConfig{1, 16000, SampleFormat::kI16});
  host_.set_default(kUsb.id);
  auto usb = open_microphone(worker.requests(), clock_);
  ASSERT_TRUE(usb.ok()) << usb.error().message;
  EXPECT_EQ(usb->device_name, "Micrófono USB");
  // 16384 / 32768 = 0.5, and the new device has one channel, so nothing is averaged.
  host_.push_i16(kUsb.id, {16384});
  EXPECT_EQ(usb->blocks.try_recv()->samples, std::vector<float>{0.5f});
  // A successful opening clears the text of the failed one.
  EXPECT_EQ(worker.last_open_error(), "");
}

TEST_F(CaptureWorkerTest, AFailedPlayDropsTheStreamAndTheNextStartOpensItAgain) {
  CaptureWorker worker = spawn_capture_worker(host_);
  // This affects the next play() only, so the Start fails with an open stream, which the worker
  // must then drop.
  host_.fail_next_play("Dispositivo ocupado");
  auto failed = open_microphone(worker.requests(), clock_);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "Dispositivo ocupado");
  EXPECT_EQ(host_.open_streams(), 0);
  settle(worker);  // a Stop without a stream is simply acknowledged

  auto again = open_microphone(worker.requests(), clock_);
  ASSERT_TRUE(again.ok()) << again.error().message;
  EXPECT_EQ(host_.open_streams(), 1);
}

TEST_F(CaptureWorkerTest, TheFirstOpeningsTextIsKeptForTheLog) {
  // Set before the worker exists, because the worker builds its first stream as soon as it starts.
  host_.fail_next_build("Conexión con el servidor de sonido rechazada");
  CaptureWorker worker = spawn_capture_worker(host_);
  settle(worker);
  EXPECT_EQ(worker.last_open_error(), "Conexión con el servidor de sonido rechazada");
  EXPECT_EQ(host_.open_streams(), 0);
  auto session = open_microphone(worker.requests(), clock_);
  EXPECT_TRUE(session.ok()) << "the next Start opens the device again";
}

// A host whose stream building waits until the test lets it go, and whose streams log
// their play and pause calls.
class SlowHost final : public test_support::ForwardingAudioHost {
 public:
  using ForwardingAudioHost::ForwardingAudioHost;
  // Once counted down it stays open, so later builds do not wait.
  std::latch go{1};

  // Waits (at most 5 s) until the stream calls are `expected`.
  bool calls_become(const std::vector<std::string>& expected) {
    std::unique_lock lock(mutex_);
    // Waits on the system clock, since a manual clock stands still unless a test moves it.
    return base::system_clock().wait_for(lock, cv_, std::chrono::seconds(5),
                                         [&] { return calls_ == expected; });
  }

  base::Result<std::unique_ptr<platform::InputStream>> build_input_stream(
      const AudioDevice& device, const InputConfig& config, platform::SampleCallback on_samples,
      platform::StreamErrorCallback on_error) override {
    go.wait();
    auto built =
        inner_.build_input_stream(device, config, std::move(on_samples), std::move(on_error));
    if (!built.ok()) return built;
    return std::unique_ptr<platform::InputStream>(
        std::make_unique<LoggedStream>(*this, std::move(built.value())));
  }

 private:
  // Passes each call on and logs it in the host, to which it keeps a reference: the host must
  // outlive the worker that owns the stream.
  class LoggedStream final : public platform::InputStream {
   public:
    LoggedStream(SlowHost& host, std::unique_ptr<platform::InputStream> inner)
        : host_(host), inner_(std::move(inner)) {}
    base::Status play() override {
      auto played = inner_->play();
      // Logged after the inner call has returned, so a test that sees the entry can rely on the
      // sim's count of playing streams.
      host_.log("play");
      return played;
    }
    base::Status pause() override {
      auto paused = inner_->pause();
      host_.log("pause");
      return paused;
    }

   private:
    SlowHost& host_;
    std::unique_ptr<platform::InputStream> inner_;
  };

  // May run on the worker's thread while the test reads, hence the lock; it is released before the
  // waiting test is woken.
  void log(std::string call) {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
    }
    cv_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> calls_;
};

TEST_F(CaptureWorkerTest, AStartAnsweredAfterTheAskerGaveUpLeavesTheMicrophonePaused) {
  // With no default device the first opening never reaches build_input_stream, where it would
  // block on the latch and keep settle() from returning.
  host_.set_default(std::nullopt);  // the worker's first opening fails at once
  SlowHost slow(host_);
  CaptureWorker worker = spawn_capture_worker(slow);
  settle(worker);
  // Only after settle(), or the first opening might already find the microphone.
  host_.set_default(kMic.id);

  // open_microphone blocks this thread, so another one moves the clock. It waits for the sleeper
  // first, because an advance made too early would not count towards its timeout.
  std::jthread mover([&] {
    ASSERT_TRUE(clock_.wait_for_waiters(1));
    clock_.advance(std::chrono::seconds(5));
  });
  auto late = open_microphone(worker.requests(), clock_);
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().message, "microphone did not start: timed out waiting on channel");
  mover.join();

  // The worker is still building the stream for a Start whose asker has gone; now it may finish.
  slow.go.count_down();
  // Opened paused, played for the Start, paused again once its answer was refused.
  EXPECT_TRUE(slow.calls_become({"pause", "play", "pause"})) << "nobody takes the blocks";
  EXPECT_EQ(host_.playing_streams(), 0);
}

// Stands in for the worker with a bare channel, to reach the three ways in which a Start gets no
// answer: no receiver, a request kept too long and a request dropped.
TEST(OpenMicrophoneTest, AMissingOrSilentWorkerGivesItsText) {
  base::ManualClock clock;
  {
    auto [requests, receiver] = base::make_channel<CaptureRequest>();
    { auto gone = std::move(receiver); }
    auto stopped = open_microphone(requests, clock);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().message, "microphone thread stopped");
    stop_capture(requests, clock);  // returns at once
  }
  auto [requests, receiver] = base::make_channel<CaptureRequest>();
  // `receiver` is a structured binding, so it is captured through a reference of its own. The
  // thread takes both requests in the order in which they are sent below.
  std::jthread silent([&clock, &receiver = receiver] {
    // Held until the thread ends, which keeps the answer channel open: the asker then runs into
    // its timeout and not into a closed channel.
    auto first = receiver.recv();  // kept unanswered
    ASSERT_TRUE(clock.wait_for_waiters(1));
    clock.advance(std::chrono::seconds(5));
    // Destroyed as the thread function returns, which closes its answer channel; the second asker
    // learns of it without the clock moving.
    auto second = receiver.recv();  // dropped unanswered
  });
  auto timed_out = open_microphone(requests, clock);
  ASSERT_FALSE(timed_out.ok());
  EXPECT_EQ(timed_out.error().message, "microphone did not start: timed out waiting on channel");
  auto dropped = open_microphone(requests, clock);
  ASSERT_FALSE(dropped.ok());
  EXPECT_EQ(dropped.error().message,
            "microphone did not start: channel is empty and sending half is closed");
}

}  // namespace
}  // namespace talmora::desktop
