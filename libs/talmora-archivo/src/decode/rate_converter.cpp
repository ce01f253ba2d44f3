#include "rate_converter.hpp"

namespace talmora::archivo::detail {

namespace {
// Stand-in until the sherpa-onnx resampler is wired in.
class Interp : public RateConverter {
 public:
  explicit Interp(int r) : rate_(r) {}
  int input_rate() const override { return rate_; }
  void convert(std::span<const float> in, bool, std::vector<float>& out) override {
    for (float v : in) {
      while (pos_ < 1.0) {
        out.push_back(v);
        pos_ += static_cast<double>(rate_) / 16000.0;
      }
      pos_ -= 1.0;
    }
  }
 private:
  int rate_;
  double pos_ = 0;
};
}  // namespace

std::unique_ptr<RateConverter> RateConverter::create(int r) { return std::make_unique<Interp>(r); }

}  // namespace talmora::archivo::detail
