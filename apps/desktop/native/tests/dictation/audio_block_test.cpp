/*
 * Runs make_audio_block over a table of sample buffers and compares the mono floats, the sample
 * rate and the level with expected values. Each row keeps its samples in a variant, and buffer_of
 * turns the vector held there into the typed buffer the function takes. The expected level is
 * computed from the expected output, so a row needs no level of its own.
 */
#include "talmora/desktop/dictation/audio_block.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

namespace talmora::desktop {
namespace {

using platform::SampleBuffer;
using platform::SampleFormat;

using Samples = std::variant<std::vector<float>, std::vector<int32_t>, std::vector<int16_t>,
                             std::vector<uint16_t>>;

// Passes on the vector's own pointer, so `s` must outlive the buffer. The size counts single
// samples, not frames.
SampleBuffer buffer_of(const Samples& s) {
  return std::visit(
      [](const auto& v) {
        using T = typename std::decay_t<decltype(v)>::value_type;
        const SampleFormat f = std::is_same_v<T, float>     ? SampleFormat::kF32
                               : std::is_same_v<T, int32_t> ? SampleFormat::kI32
                               : std::is_same_v<T, int16_t> ? SampleFormat::kI16
                                                            : SampleFormat::kU16;
        return SampleBuffer{f, v.data(), v.size()};
      },
      s);
}

struct DownmixCase {
  const char* name;
  Samples in;
  uint16_t channels;
  std::vector<float> out;
};

TEST(AudioBlockTest, EveryFormatBecomesMonoFloatsWithItsLevel) {
  // In the short frame case the lone 0.6 is divided by all 3 channels, giving 0.2 and not 0.6.
  const std::vector<DownmixCase> cases = {
      {"i16 full scale and half",
       std::vector<int16_t>{-32768, 0, 16384, 32767},
       1,
       {-1.0f, 0.0f, 0.5f, 32767.0f / 32768.0f}},
      {"u16 centred on 32768",
       std::vector<uint16_t>{0, 32768, 49152, 65535},
       1,
       {-1.0f, 0.0f, 0.5f, 32767.0f / 32768.0f}},
      {"i32 full scale and half",
       std::vector<int32_t>{std::numeric_limits<int32_t>::min(), 1 << 30, 0},
       1,
       {-1.0f, 0.5f, 0.0f}},
      {"f32 stereo: the mean of left and right",
       std::vector<float>{0.5f, -0.25f, 1.0f, 1.0f},
       2,
       {0.125f, 1.0f}},
      {"i16 stereo", std::vector<int16_t>{16384, -16384, 16384, 16384}, 2, {0.0f, 0.5f}},
      {"a short last frame is still divided by the channel count",
       std::vector<float>{0.3f, 0.3f, 0.3f, 0.6f},
       3,
       {0.3f, 0.2f}},
      {"no channels counts as one", std::vector<float>{0.25f, -0.25f}, 0, {0.25f, -0.25f}},
      {"an empty buffer", std::vector<float>{}, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioBlock block = make_audio_block(buffer_of(c.in), c.channels, 44100);
    ASSERT_EQ(block.samples.size(), c.out.size());
    double sum = 0;
    for (size_t i = 0; i < c.out.size(); ++i) {
      EXPECT_NEAR(block.samples[i], c.out[i], 1e-6) << "sample " << i;
      sum += double(c.out[i]) * c.out[i];
    }
    EXPECT_EQ(block.sample_rate, 44100u);
    // The level is the root mean square of the mono samples: {0.125, 1} gives sqrt(1.015625 / 2),
    // about 0.713. An empty block has level 0, which also avoids dividing by zero.
    const double level = c.out.empty() ? 0.0 : std::sqrt(sum / double(c.out.size()));
    EXPECT_NEAR(block.level, level, 1e-6);
  }
}

}  // namespace
}  // namespace talmora::desktop
