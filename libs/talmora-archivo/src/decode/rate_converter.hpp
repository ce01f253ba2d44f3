#pragma once
// Converts mono audio of one sample rate to 16,000 Hz with the sherpa-onnx linear
// resampler (filter cut-off 0.495 times the lower rate, 6 zero crossings).

#include <memory>
#include <span>
#include <vector>

namespace talmora::archivo::detail {

class RateConverter {
 public:
  // Null when the resampler cannot be made for this rate.
  static std::unique_ptr<RateConverter> create(int input_rate);
  virtual ~RateConverter() = default;

  virtual int input_rate() const = 0;
  // Appends the converted samples to `out`; `flush` gives up the held-back tail.
  virtual void convert(std::span<const float> in, bool flush, std::vector<float>& out) = 0;
};

}  // namespace talmora::archivo::detail
