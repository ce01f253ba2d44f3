// The capture worker on the PulseAudio server of the desktop session, whose default
// source is a virtual microphone fed by a null sink: what paplay plays into the sink
// is what the worker hears.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "talmora/desktop/dictation/capture_worker.hpp"
#include "talmora/desktop/dictation/microphone_test.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::desktop {
namespace {

using std::chrono::milliseconds;

// Returns 0 only when the command ran and succeeded, which is what the assertions compare with.
int sh(const std::string& command) {
  return std::system(command.c_str());
}

// Needs a real PulseAudio session and skips without one. `host_` is then still null, which tells
// TearDown, run after a skip too, to leave the sound server alone.
class CapturePulseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !std::getenv("TALMORA_DESKTOP_SESSION")) {
      GTEST_SKIP() << "needs the session of scripts/test.d/desktop.sh";
    }
    host_ = platform::linux_backend::create_pulse_audio_host();
  }
  void TearDown() override {
    // A test may have changed the default source, a setting of the server that would outlast the
    // test.
    if (host_) sh("pactl set-default-source virtmic");
  }

  // Everything the receiver gets until the channel ends or `limit` passes.
  static std::vector<float> levels(base::Receiver<AudioBlock>& blocks, milliseconds limit,
                                   bool* ended = nullptr) {
    std::vector<float> out;
    auto& clock = base::system_clock();
    // One deadline for the whole loop: a limit for each block would never end on a stream that
    // keeps sending.
    const auto deadline = clock.now() + limit;
    while (true) {
      auto block = blocks.recv_until(clock, deadline);
      if (!block.ok()) {
        // Tells a closed channel from a passed deadline; both arrive as errors and differ in their
        // message.
        if (ended) *ended = block.error().message == base::kChannelClosed;
        return out;
      }
      out.push_back(block->level);
    }
  }

  std::unique_ptr<platform::AudioHost> host_;
};

TEST_F(CapturePulseTest, SpeechPlayedIntoTheSinkArrivesAsBlocksWhoseLevelRises) {
  // The process id in the name keeps runs at the same time from sharing a file.
  const std::string wav = std::filesystem::temp_directory_path() /
                          ("talmora-dictado-" + std::to_string(::getpid()) + ".wav");
  ASSERT_EQ(sh("espeak-ng -v es -w " + wav + " 'Paciente de cuarenta años con fiebre.'"), 0);

  CaptureWorker worker = spawn_capture_worker(*host_);
  auto session = open_microphone(worker.requests(), base::system_clock());
  ASSERT_TRUE(session.ok()) << session.error().message;
  EXPECT_FALSE(session->device_name.empty());

  // The microphone must be open before this. paplay returns when the sound has been played, so the
  // speech is in the channel by the time Stop is sent.
  ASSERT_EQ(sh("paplay --device=test_sink " + wav), 0);
  stop_capture(session->requests, base::system_clock());
  bool ended = false;
  // The blocks are read only after Stop: those already queued still come out, then the closed
  // channel ends the loop well before the limit.
  const auto heard = levels(session->blocks, milliseconds(5000), &ended);
  EXPECT_TRUE(ended) << "Stop ends the dictation's channel";
  ASSERT_FALSE(heard.empty());
  // The loudest block is compared, as the silence around the words would pull an average down.
  EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.02f);

  // Paused between dictations: the next one hears only what comes after its Start.
  auto next = open_microphone(worker.requests(), base::system_clock());
  ASSERT_TRUE(next.ok()) << next.error().message;
  // Nothing plays now, so a loud block could only be left over from the dictation before. No Stop
  // was sent, so the loop ends at its limit.
  const auto quiet = levels(next->blocks, milliseconds(300));
  for (float level : quiet) EXPECT_LT(level, 0.001f);
  stop_capture(next->requests, base::system_clock());

  // The microphone test picks the same source by its display name.
  auto test = spawn_microphone_test(*host_, base::system_clock(), session->device_name);
  ASSERT_TRUE(test.ok()) << test.error().message;
  ASSERT_EQ(sh("paplay --device=test_sink " + wav), 0);
  const auto tested = levels(test->blocks(), milliseconds(1000));
  ASSERT_FALSE(tested.empty());
  EXPECT_GT(*std::max_element(tested.begin(), tested.end()), 0.02f);
  std::filesystem::remove(wav);
}

TEST_F(CapturePulseTest, UnloadingTheSourceEndsTheStreamAsALostDevice) {
  // A second source on the same sink, which can be unloaded while virtmic stays in place.
  ASSERT_EQ(sh("pactl load-module module-remap-source master=test_sink.monitor "
               "source_name=spare_mic > /dev/null"),
            0);
  ASSERT_EQ(sh("pactl set-default-source spare_mic"), 0);
  // Spawned after the default has changed, because the worker opens the default device as it
  // starts.
  CaptureWorker worker = spawn_capture_worker(*host_);
  auto session = open_microphone(worker.requests(), base::system_clock());
  ASSERT_TRUE(session.ok()) << session.error().message;

  // The module's number is known only to the server, so it is looked up by the source name it was
  // loaded with.
  ASSERT_EQ(sh("pactl unload-module $(pactl list short modules | "
               "awk '/source_name=spare_mic/ {print $1}')"),
            0);
  bool ended = false;
  // Only the way the channel ended matters here; the levels are dropped.
  levels(session->blocks, milliseconds(5000), &ended);
  EXPECT_TRUE(ended) << "the channel closes before any Stop";

  // The next dictation opens the default microphone again.
  ASSERT_EQ(sh("pactl set-default-source virtmic"), 0);
  auto reopened = open_microphone(worker.requests(), base::system_clock());
  ASSERT_TRUE(reopened.ok()) << reopened.error().message;
  stop_capture(reopened->requests, base::system_clock());
}

}  // namespace
}  // namespace talmora::desktop
