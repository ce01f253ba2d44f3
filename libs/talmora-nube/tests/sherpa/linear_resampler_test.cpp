/*
 * Checks the conversion of audio to 16 kHz by feeding a tone in blocks, gathering the output in
 * one vector and flushing at the end, then looking at its length and peak. Rates that make no
 * sense must be refused when the resampler is made, before any audio is fed.
 */
#include "talmora/nube/sherpa/linear_resampler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace talmora::nube {
namespace {

std::vector<float> sine(int rate, int n, double hz, float amplitude) {
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    out[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
  return out;
}

float peak(const std::vector<float>& x, std::size_t from, std::size_t to) {
  float m = 0;
  for (std::size_t i = from; i < to; ++i) m = std::max(m, std::abs(x[i]));
  return m;
}

struct RateCase {
  int rate;
  std::size_t chunk;  // 0: one block
};

class ResamplerRates : public ::testing::TestWithParam<RateCase> {};

// One second in gives one second at 16 kHz, and a 440 Hz tone keeps its level,
// whatever the block size.
TEST_P(ResamplerRates, OneSecondBecomes16000SamplesAtTheSameLevel) {
  auto [rate, chunk] = GetParam();
  auto resampler = LinearResampler::to_16k(rate);
  ASSERT_TRUE(resampler) << resampler.error().message;
  EXPECT_EQ(resampler->input_rate(), rate);
  std::vector<float> in = sine(rate, rate, 440, 0.5f);
  std::vector<float> out;
  std::size_t step = chunk ? chunk : in.size();
  for (std::size_t at = 0; at < in.size(); at += step) {
    // The last block may be shorter: 44,100 samples in blocks of 4,096 leave 3,140.
    std::size_t n = std::min(step, in.size() - at);
    ASSERT_TRUE(resampler->resample(std::span(in).subspan(at, n), out));
  }
  // No input, only the flush: the exact length is asserted after it, since output may still be
  // pending before.
  ASSERT_TRUE(resampler->resample({}, out, /*flush=*/true));
  ASSERT_EQ(out.size(), 16000u);
  // The first and last 1,000 samples are left out so that the tone's abrupt edges do not affect
  // the level. The rest still holds some 385 periods.
  EXPECT_NEAR(peak(out, 1000, 15000), 0.5f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerRates,
                         ::testing::Values(RateCase{48000, 0}, RateCase{48000, 480},
                                           RateCase{44100, 4096}, RateCase{22050, 1000},
                                           RateCase{16000, 0}, RateCase{8000, 333}));

TEST(LinearResampler, RefusesRatesThatCannotBeConverted) {
  for (int rate : {0, -1, -48000}) {
    auto resampler = LinearResampler::to_16k(rate);
    ASSERT_FALSE(resampler) << rate;
    EXPECT_NE(resampler.error().message.find("no es válida"), std::string::npos);
  }
}

}  // namespace
}  // namespace talmora::nube
