/*
 * Wraps the sherpa-onnx C resampler behind RateConverter. create makes the native object and hands
 * it to a Sherpa, which destroys it. The resampler holds samples back between calls, so the blocks
 * of one stream must go through one converter in order, with flush on the last.
 */
#include "rate_converter.hpp"

#include <algorithm>
#include <cstdint>

extern "C" {
// Declared by hand, so the layout and signatures must match the linked library; C linkage hides a
// mismatch from the linker.
struct SherpaOnnxLinearResampler;
struct SherpaOnnxResampleOut {
  const float* samples;
  int32_t n;
};
const SherpaOnnxLinearResampler* SherpaOnnxCreateLinearResampler(int32_t, int32_t, float, int32_t);
void SherpaOnnxDestroyLinearResampler(const SherpaOnnxLinearResampler*);
const SherpaOnnxResampleOut* SherpaOnnxLinearResamplerResample(const SherpaOnnxLinearResampler*,
                                                               const float*, int32_t, int32_t);
void SherpaOnnxLinearResamplerResampleFree(const SherpaOnnxResampleOut*);
}

namespace talmora::archivo::detail {

namespace {
// Temporary: until the shared resampler wrapper is available.
class Sherpa : public RateConverter {
 public:
  Sherpa(int r, const SherpaOnnxLinearResampler* p) : rate_(r), p_(p) {}
  ~Sherpa() override { SherpaOnnxDestroyLinearResampler(p_); }
  int input_rate() const override { return rate_; }
  void convert(std::span<const float> in, bool flush, std::vector<float>& out) override {
    const auto* r = SherpaOnnxLinearResamplerResample(
        p_, in.data(), static_cast<int32_t>(in.size()), flush ? 1 : 0);
    if (r == nullptr) return;
    // Copied before the library's block is freed.
    out.insert(out.end(), r->samples, r->samples + r->n);
    SherpaOnnxLinearResamplerResampleFree(r);
  }

 private:
  int rate_;
  const SherpaOnnxLinearResampler* p_;
};
}  // namespace

std::unique_ptr<RateConverter> RateConverter::create(int r) {
  // Stays just under half the lower rate to prevent aliasing: 44100 Hz input gives 7920 Hz, 8000
  // Hz input gives 3960 Hz.
  const float cutoff = 0.495f * static_cast<float>(std::min(r, 16000));
  const auto* p = SherpaOnnxCreateLinearResampler(r, 16000, cutoff, 6);
  if (p == nullptr) return nullptr;
  return std::make_unique<Sherpa>(r, p);
}

}  // namespace talmora::archivo::detail
