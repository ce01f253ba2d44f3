#pragma once
// One buffer of the microphone turned into mono, as the capture callbacks hand it to
// the dictation or the microphone test.

#include <cstdint>
#include <vector>

#include "talmora/platform/audio_capture.hpp"

namespace talmora::desktop {

struct AudioBlock {
  std::vector<float> samples;  // one value per frame, the mean of its channels, about [-1, 1]
  uint32_t sample_rate = 0;    // the device's rate in Hz (the receiver resamples)
  float level = 0;             // root mean square of samples; 0 for an empty block
};

// Interleaved samples of any capture format to mono floats: i32 times 2^-31, i16 times
// 2^-15, u16 minus 32768 times 2^-15. Each frame of `channels` samples (1 when 0) gives
// its sum divided by `channels`, a short last frame included.
std::vector<float> downmix_to_mono(const platform::SampleBuffer& buffer, uint16_t channels);

float rms_level(const std::vector<float>& samples);

AudioBlock make_audio_block(const platform::SampleBuffer& buffer, uint16_t channels,
                            uint32_t sample_rate);

}  // namespace talmora::desktop
