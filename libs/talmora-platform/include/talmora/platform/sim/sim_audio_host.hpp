#pragma once
// The `sim` audio host: a scripted microphone. Tests add devices, pick the default,
// push buffers (delivered to every playing stream of that device, on the pushing
// thread), unplug devices (their streams get the lost-device error) and make the next
// opening or playing fail. Thread-safe.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "talmora/platform/audio_capture.hpp"

namespace talmora::platform::sim {

class SimAudioHost final : public AudioHost {
 public:
  SimAudioHost();
  ~SimAudioHost() override;

  void add_device(AudioDevice device, InputConfig config);
  void set_default(std::optional<std::string> device_id);
  void unplug(const std::string& device_id);
  void fail_next_build(std::string text);
  void fail_next_play(std::string text);

  // Interleaved samples in the device's format; returns how many streams took them.
  int push_f32(const std::string& device_id, const std::vector<float>& samples);
  int push_i16(const std::string& device_id, const std::vector<int16_t>& samples);
  int push_i32(const std::string& device_id, const std::vector<int32_t>& samples);
  int push_u16(const std::string& device_id, const std::vector<uint16_t>& samples);

  int open_streams() const;
  int playing_streams() const;

  base::Result<AudioDevice> default_input_device() override;
  base::Result<std::vector<AudioDevice>> input_devices() override;
  base::Result<InputConfig> default_input_config(const AudioDevice& device) override;
  base::Result<std::unique_ptr<InputStream>> build_input_stream(
      const AudioDevice& device, const InputConfig& config, SampleCallback on_samples,
      StreamErrorCallback on_error) override;

  struct State;

 private:
  int push(const std::string& device_id, SampleFormat format, const void* data, size_t samples);
  std::shared_ptr<State> state_;
};

}  // namespace talmora::platform::sim
