/*
 * Turns a raw capture buffer into a block of mono float samples with its sample rate and loudness.
 * make_audio_block mixes the channels down first and measures the level on the result, so channels
 * in opposite phase cancel in the level too.
 */
#include "talmora/desktop/dictation/audio_block.hpp"

#include <cmath>

namespace talmora::desktop {

namespace {

// `n` counts samples over all channels, and zero channels are treated as one. The frame count
// rounds up: 5 samples in 2 channels give 3 frames, the last holding one sample still divided by
// 2.
template <class T, class Convert>
std::vector<float> downmix(const void* data, size_t n, uint16_t channels, Convert convert) {
  const auto* in = static_cast<const T*>(data);
  const size_t c = channels == 0 ? 1 : channels;
  std::vector<float> out((n + c - 1) / c);
  for (size_t frame = 0; frame < out.size(); ++frame) {
    float sum = 0;
    for (size_t i = frame * c; i < std::min(n, (frame + 1) * c); ++i) sum += convert(in[i]);
    out[frame] = sum / static_cast<float>(c);
  }
  return out;
}

}  // namespace

std::vector<float> downmix_to_mono(const platform::SampleBuffer& buffer, uint16_t channels) {
  if (!buffer.data || buffer.samples == 0) return {};
  using platform::SampleFormat;
  switch (buffer.format) {
    case SampleFormat::kF32:
      return downmix<float>(buffer.data, buffer.samples, channels, [](float v) { return v; });
    case SampleFormat::kI32:
      return downmix<int32_t>(buffer.data, buffer.samples, channels, [](int32_t v) {
        // A double holds every 32-bit value exactly, so rounding happens only once, in the cast to
        // float.
        return static_cast<float>(static_cast<double>(v) * 0x1p-31);
      });
    case SampleFormat::kI16:
      return downmix<int16_t>(buffer.data, buffer.samples, channels,
                              [](int16_t v) { return static_cast<float>(v) * 0x1p-15f; });
    case SampleFormat::kU16:
      return downmix<uint16_t>(buffer.data, buffer.samples, channels, [](uint16_t v) {
        // Unsigned silence lies at 32768: 0 becomes -1, 32768 becomes 0 and 65535 just under 1.
        return static_cast<float>(static_cast<int32_t>(v) - 32768) * 0x1p-15f;
      });
  }
  return {};
}

// Root mean square: 0.6 and -0.8 give about 0.707. An empty block returns 0 early, which avoids
// dividing by zero.
float rms_level(const std::vector<float>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (float v : samples) sum += static_cast<double>(v) * v;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

AudioBlock make_audio_block(const platform::SampleBuffer& buffer, uint16_t channels,
                            uint32_t sample_rate) {
  AudioBlock block;
  block.samples = downmix_to_mono(buffer, channels);
  block.sample_rate = sample_rate;
  block.level = rms_level(block.samples);
  return block;
}

}  // namespace talmora::desktop
