#pragma once
// A microphone host that passes every call on to another one: tests derive from it and
// override only what they change (usually the streams it builds).

#include <memory>
#include <utility>
#include <vector>

#include "talmora/platform/audio_capture.hpp"

namespace talmora::desktop::test_support {

class ForwardingAudioHost : public platform::AudioHost {
 public:
  explicit ForwardingAudioHost(platform::AudioHost& inner) : inner_(inner) {}

  base::Result<platform::AudioDevice> default_input_device() override {
    return inner_.default_input_device();
  }
  base::Result<std::vector<platform::AudioDevice>> input_devices() override {
    return inner_.input_devices();
  }
  base::Result<platform::InputConfig> default_input_config(
      const platform::AudioDevice& device) override {
    return inner_.default_input_config(device);
  }
  base::Result<std::unique_ptr<platform::InputStream>> build_input_stream(
      const platform::AudioDevice& device, const platform::InputConfig& config,
      platform::SampleCallback on_samples, platform::StreamErrorCallback on_error) override {
    return inner_.build_input_stream(device, config, std::move(on_samples), std::move(on_error));
  }

 protected:
  platform::AudioHost& inner_;
};

}  // namespace talmora::desktop::test_support
