#pragma once
// sherpa-onnx's linear resampler, owned. Audio from a device at another rate goes
// through one of these on its way to 16 kHz.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "talmora/base/result.hpp"

struct SherpaOnnxLinearResampler;

namespace talmora::nube {

class LinearResampler {
 public:
  // From `input_rate` to 16,000 Hz, with a filter cut-off of 0.495 times the lower of
  // the two rates and 6 zero crossings. A rate of 0 or below, or a resampler that the
  // library does not create, is an error: never pass device-rate audio on as 16 kHz.
  static base::Result<LinearResampler> to_16k(std::int32_t input_rate);

  // Appends the resampled `input` to `out`. `flush` on the last call gives out the
  // samples the filter still holds; an empty input with `flush` only flushes. The
  // library's own copy of the output is wiped before it is released.
  base::Status resample(std::span<const float> input, std::vector<float>& out, bool flush = false);

  std::int32_t input_rate() const { return input_rate_; }

 private:
  struct Release {
    void operator()(const SherpaOnnxLinearResampler* p) const;
  };
  LinearResampler(const SherpaOnnxLinearResampler* p, std::int32_t input_rate)
      : handle_(p), input_rate_(input_rate) {}

  std::unique_ptr<const SherpaOnnxLinearResampler, Release> handle_;
  std::int32_t input_rate_ = 0;
};

}  // namespace talmora::nube
