/*
 * Checks the microphone test against a simulated audio host: a stream is opened on the device
 * whose name matches, or on the default one, and its samples and errors come back through
 * channels. The fixture's two devices differ in channel count, rate and sample format, so the
 * block a test receives shows which one was opened. The capture lives as long as the returned
 * object.
 */
#include "talmora/desktop/dictation/microphone_test.hpp"

#include <gtest/gtest.h>

#include "talmora/platform/sim/sim_audio_host.hpp"

namespace talmora::desktop {
namespace {

using platform::AudioDevice;
using platform::InputConfig;
using platform::SampleFormat;
using platform::sim::SimAudioHost;

class MicrophoneTestTest : public ::testing::Test {
 protected:
  MicrophoneTestTest() {
    host_.add_device({"a", "Micrófono USB 2"}, InputConfig{1, 16000, SampleFormat::kU16});
    // This name is a prefix of the first device's, which was added earlier, so a lookup by prefix
    // would pick "a" instead of "b".
    host_.add_device({"b", "Micrófono USB"}, InputConfig{2, 44100, SampleFormat::kI32});
    host_.set_default("a");
  }
  SimAudioHost host_;
  base::ManualClock clock_;
};

TEST_F(MicrophoneTestTest, CapturesFromTheDeviceNamedExactlyUntilDropped) {
  {
    auto test = spawn_microphone_test(host_, clock_, "Micrófono USB");
    ASSERT_TRUE(test.ok()) << test.error().message;
    EXPECT_EQ(test->device_name(), "Micrófono USB");
    EXPECT_EQ(host_.playing_streams(), 1);
    // Device "b" has two channels, so these two values are one frame. Each is 2^30 / 2^31 = 0.5,
    // and the block holds the single mono sample 0.5.
    EXPECT_EQ(host_.push_i32("b", {1 << 30, 1 << 30}), 1);
    auto block = test->blocks().try_recv();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->samples, std::vector<float>{0.5f});
    EXPECT_EQ(block->sample_rate, 44100u);

    host_.unplug("b");
    EXPECT_EQ(test->errors().try_recv(), "device not available");
  }
  EXPECT_EQ(host_.open_streams(), 0) << "dropping the test ends its capture";

  auto by_default = spawn_microphone_test(host_, clock_, std::nullopt);
  ASSERT_TRUE(by_default.ok());
  EXPECT_EQ(by_default->device_name(), "Micrófono USB 2");
}

TEST_F(MicrophoneTestTest, FailuresComeBackAsTheirTexts) {
  struct Case {
    const char* name;
    std::optional<std::string> device;
    std::function<void(SimAudioHost&)> arrange;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no device carries the name exactly", "micrófono usb", [](SimAudioHost&) {},
       "no microphone found"},
      {"no default device", std::nullopt, [](SimAudioHost& h) { h.set_default(std::nullopt); },
       "no microphone found"},
      {"the stream cannot be built", std::nullopt,
       [](SimAudioHost& h) { h.fail_next_build("unsupported sample format u16"); },
       "unsupported sample format u16"},
      {"the stream cannot play", "Micrófono USB",
       [](SimAudioHost& h) { h.fail_next_play("Acceso denegado"); }, "Acceso denegado"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(host_);
    auto test = spawn_microphone_test(host_, clock_, c.device);
    ASSERT_FALSE(test.ok());
    EXPECT_EQ(test.error().message, c.error);
    EXPECT_EQ(host_.open_streams(), 0);
    // The second case removes the default device. The third passes no name and needs one again to
    // get as far as building the stream.
    host_.set_default("a");
  }
}

}  // namespace
}  // namespace talmora::desktop
