// Capture from the PulseAudio server of the desktop session: its default source is a
// virtual microphone fed by a null sink, so what paplay plays there is what we hear.

#include <cmath>
#include <mutex>

#include "child_app.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::platform {
namespace {

// Mean square of the samples received so far, whatever the stream's format.
class LevelMeter {
 public:
  // Called from the stream's data callback while the test reads the meter, hence the lock. Samples
  // are scaled to about -1 to 1 before squaring, so one threshold suits all formats: an I16 sample
  // of -16384 becomes -0.5 and adds 0.25.
  void add(const SampleBuffer& b) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < b.samples; ++i) {
      double v = 0;
      switch (b.format) {
        case SampleFormat::kF32:
          v = static_cast<const float*>(b.data)[i];
          break;
        case SampleFormat::kI16:
          v = static_cast<const int16_t*>(b.data)[i] / 32768.0;
          break;
        case SampleFormat::kI32:
          v = static_cast<const int32_t*>(b.data)[i] / 2147483648.0;
          break;
        case SampleFormat::kU16:
          // Unsigned samples have their silence at 32768, so it is subtracted first: 49152 becomes
          // 0.5.
          v = (static_cast<const uint16_t*>(b.data)[i] - 32768.0) / 32768.0;
          break;
      }
      sum_ += v * v;
    }
    count_ += b.samples;
  }
  double rms() {
    std::lock_guard lock(mutex_);
    // Zero before the first sample, which avoids dividing 0 by 0.
    return count_ ? std::sqrt(sum_ / double(count_)) : 0.0;
  }
  size_t count() {
    std::lock_guard lock(mutex_);
    return count_;
  }
  void reset() {
    std::lock_guard lock(mutex_);
    sum_ = 0;
    count_ = 0;
  }

 private:
  std::mutex mutex_;
  double sum_ = 0;
  size_t count_ = 0;
};

class AudioCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp here, so host_ stays null and the test body does not run.
    TALMORA_REQUIRE_DESKTOP();
    host_ = linux_backend::create_pulse_audio_host();
  }
  std::unique_ptr<AudioHost> host_;
};

TEST_F(AudioCaptureTest, SpokenPhraseRaisesTheLevelOfTheDefaultMicrophone) {
  auto device = host_->default_input_device();
  ASSERT_TRUE(device.ok()) << device.error().message;
  EXPECT_EQ(device->id, "virtmic");

  auto devices = host_->input_devices();
  ASSERT_TRUE(devices.ok());
  bool listed = false;
  for (const auto& d : *devices) {
    EXPECT_NE(d.id, "test_sink.monitor") << "a sink's monitor is no microphone";
    listed = listed || d.id == "virtmic";
  }
  EXPECT_TRUE(listed);

  auto config = host_->default_input_config(*device);
  ASSERT_TRUE(config.ok()) << config.error().message;
  EXPECT_EQ(config->channels, 1);
  EXPECT_EQ(config->sample_rate_hz, 16000u);

  // Declared before the stream, whose callbacks refer to them: locals are destroyed in reverse
  // order, so the stream goes first.
  LevelMeter meter;
  std::optional<StreamError> lost;
  auto stream = host_->build_input_stream(
      *device, *config, [&](const SampleBuffer& b) { meter.add(b); },
      [&](const StreamError& e) { lost = e; });
  ASSERT_TRUE(stream.ok()) << stream.error().message;
  ASSERT_TRUE((*stream)->play().ok());

  const std::string wav = std::filesystem::temp_directory_path() /
                          ("talmora-frase-" + std::to_string(::getpid()) + ".wav");
  // Only writes the phrase to a file, so the level read next is still that of silence.
  ASSERT_EQ(std::system(("espeak-ng -v es -w " + wav +
                         " 'Paciente con dolor abdominal, se indica paracetamol.'")
                            .c_str()),
            0);
  const double before = meter.rms();
  ASSERT_EQ(std::system(("paplay --device=test_sink " + wav).c_str()), 0);
  // The mean includes the silence before the phrase. The 0.02 to reach is twenty times the 0.001
  // allowed beforehand.
  EXPECT_TRUE(testing::eventually([&] { return meter.rms() > 0.02; }))
      << "rms " << meter.rms() << " over " << meter.count() << " samples";
  EXPECT_LT(before, 0.001);
  EXPECT_FALSE(lost);

  // Paused: nothing more arrives.
  ASSERT_TRUE((*stream)->pause().ok());
  // Gives buffers already on their way time to arrive, so that reset() discards them and they are
  // not counted as new.
  base::system_clock().sleep_for(std::chrono::milliseconds(200));
  meter.reset();
  ASSERT_EQ(std::system(("paplay --device=test_sink " + wav).c_str()), 0);
  // Counts samples instead of measuring the level, since silent buffers would also give an rms of
  // 0.
  EXPECT_EQ(meter.count(), 0u);
  std::filesystem::remove(wav);
}

TEST_F(AudioCaptureTest, RemovedMicrophoneEndsTheStreamAsALostDevice) {
  // A second microphone over the same sink, which can be removed without touching the default one.
  ASSERT_EQ(std::system("pactl load-module module-remap-source master=test_sink.monitor "
                        "source_name=spare_mic > /dev/null"),
            0);
  LevelMeter meter;
  // The error callback writes lost while the test polls it, so both sides take this lock.
  std::mutex mutex;
  std::optional<StreamError> lost;
  {
    auto stream = host_->build_input_stream(
        AudioDevice{"spare_mic", ""}, InputConfig{1, 16000, SampleFormat::kF32},
        [&](const SampleBuffer& b) { meter.add(b); },
        [&](const StreamError& e) {
          std::lock_guard lock(mutex);
          lost = e;
        });
    ASSERT_TRUE(stream.ok()) << stream.error().message;
    ASSERT_TRUE((*stream)->play().ok());
    // The load's output was discarded, so awk finds the module's number again by its source name.
    ASSERT_EQ(std::system("pactl unload-module $(pactl list short modules | "
                          "awk '/source_name=spare_mic/ {print $1}')"),
              0);
    // An ASSERT, because lost is dereferenced below.
    ASSERT_TRUE(testing::eventually([&] {
      std::lock_guard lock(mutex);
      return lost.has_value();
    }));
    // Declared after the stream, so it is released before the stream is destroyed.
    std::lock_guard lock(mutex);
    EXPECT_EQ(lost->kind, StreamError::Kind::kDeviceNotAvailable);
    EXPECT_FALSE((*stream)->play().ok());
  }
  // A device that does not exist cannot be opened.
  auto missing = host_->build_input_stream(
      AudioDevice{"no_such_mic", ""}, InputConfig{1, 16000, SampleFormat::kF32},
      [](const SampleBuffer&) {}, [](const StreamError&) {});
  // The failure must come from the call itself, not later through the error callback.
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(host_->default_input_config(AudioDevice{"no_such_mic", ""}).ok());
}

}  // namespace
}  // namespace talmora::platform
