/*
 * Drives the simulated audio host through a stream's life: devices are registered, a stream is
 * built for one of them, samples are pushed by device id, and the stream is played, paused and
 * finally cut off by an unplug. The pushes return how many streams took the buffer, so the tests
 * check routing without any real sound hardware. A second test scripts failures for the next build
 * or play.
 */
#include "talmora/platform/sim/sim_audio_host.hpp"

#include <gtest/gtest.h>

namespace talmora::platform::sim {
namespace {

TEST(SimAudioHostTest, BuffersFlowOnlyWhilePlayingAndAnUnpluggedDeviceEndsItsStreams) {
  SimAudioHost host;
  EXPECT_EQ(host.default_input_device().error().message, "no microphone found");
  host.add_device({"mic-1", "Micrófono USB"}, {2, 48000, SampleFormat::kI16});
  host.add_device({"mic-2", ""}, {1, 16000, SampleFormat::kF32});
  host.set_default("mic-1");
  ASSERT_EQ(host.default_input_device().value(), (AudioDevice{"mic-1", "Micrófono USB"}));
  EXPECT_EQ(host.input_devices().value().size(), 2u);
  // Only the id selects the device here: the empty name still finds the config registered for
  // mic-1.
  const InputConfig config = host.default_input_config({"mic-1", ""}).value();
  EXPECT_EQ(config, (InputConfig{2, 48000, SampleFormat::kI16}));

  size_t received = 0;
  std::vector<StreamError> errors;
  auto stream = host.build_input_stream(
      {"mic-1", ""}, config, [&](const SampleBuffer& b) { received += b.samples; },
      [&](const StreamError& e) { errors.push_back(e); });
  ASSERT_TRUE(stream.ok());
  EXPECT_EQ(host.push_i16("mic-1", {1, 2, 3, 4}), 0) << "built paused";
  ASSERT_TRUE((*stream)->play().ok());
  EXPECT_EQ(host.push_i16("mic-1", {1, 2, 3, 4}), 1);
  EXPECT_EQ(host.push_i16("mic-2", {1, 2}), 0) << "another device";
  ASSERT_TRUE((*stream)->pause().ok());
  EXPECT_EQ(host.push_i16("mic-1", {1, 2}), 0);
  // Counts single values, not stereo frames: the one accepted push held 4 values, and the pushes
  // before play and after pause add nothing.
  EXPECT_EQ(received, 4u);

  ASSERT_TRUE((*stream)->play().ok());
  host.unplug("mic-1");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].kind, StreamError::Kind::kDeviceNotAvailable);
  EXPECT_FALSE((*stream)->play().ok());
  EXPECT_FALSE(host.default_input_device().ok()) << "the default was unplugged";
  // Overwriting the result destroys the stream it owned, which is what brings the open count to 0.
  stream = base::error("dropped");
  EXPECT_EQ(host.open_streams(), 0);
}

TEST(SimAudioHostTest, ScriptedFailuresHitOnlyTheNextCall) {
  SimAudioHost host;
  host.add_device({"mic", ""}, {1, 16000, SampleFormat::kF32});
  host.fail_next_build("unsupported sample format u8");
  auto build = [&] {
    return host.build_input_stream(
        {"mic", ""}, {1, 16000, SampleFormat::kF32}, [](const SampleBuffer&) {},
        [](const StreamError&) {});
  };
  EXPECT_EQ(build().error().message, "unsupported sample format u8");
  auto stream = build();
  ASSERT_TRUE(stream.ok());
  host.fail_next_play("the device is busy");
  EXPECT_EQ((*stream)->play().error().message, "the device is busy");
  EXPECT_TRUE((*stream)->play().ok());
  EXPECT_EQ(host.playing_streams(), 1);
  // A device id that was never added fails to build even with no scripted failure left.
  EXPECT_FALSE(host.build_input_stream(
                       {"other", ""}, {}, [](const SampleBuffer&) {}, [](const StreamError&) {})
                   .ok());
}

}  // namespace
}  // namespace talmora::platform::sim
