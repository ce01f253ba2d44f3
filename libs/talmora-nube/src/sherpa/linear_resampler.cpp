/*
 * Converts microphone audio of a given rate to 16 kHz through the sherpa-onnx library. The object
 * owns one library resampler that is used for successive calls, so a stream can arrive in blocks,
 * with `flush` set on the last. Output is appended to the caller's vector.
 */
#include "talmora/nube/sherpa/linear_resampler.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "talmora/base/secret.hpp"
#include "talmora/nube/sherpa/sherpa_c_api.hpp"
#include "talmora/nube/sherpa/sherpa_library.hpp"

namespace talmora::nube {

namespace {
constexpr std::int32_t kOutputRate = 16000;
constexpr std::int32_t kZeroCrossings = 6;
}  // namespace

void LinearResampler::Release::operator()(const SherpaOnnxLinearResampler* p) const {
  (void)sherpa_call([p] { SherpaOnnxDestroyLinearResampler(p); });
}

base::Result<LinearResampler> LinearResampler::to_16k(std::int32_t input_rate) {
  if (input_rate <= 0) {
    return base::error("La frecuencia del micrófono (" + std::to_string(input_rate) +
                       " Hz) no es válida.");
  }
  // The library's version is checked before a resampler is created.
  if (base::Status library = check_sherpa_library(); !library) return library.error();
  // Just under half the lower rate, so that frequencies the output cannot hold are filtered out:
  // 48,000 Hz input gives 7,920 Hz, and 8,000 Hz input gives 3,960 Hz.
  float cutoff = 0.495f * static_cast<float>(std::min(input_rate, kOutputRate));
  base::Result<const SherpaOnnxLinearResampler*> made = sherpa_call([&] {
    return SherpaOnnxCreateLinearResampler(input_rate, kOutputRate, cutoff, kZeroCrossings);
  });
  if (!made) return made.error();
  if (*made == nullptr) {
    return base::error("No se pudo convertir el audio de " + std::to_string(input_rate) +
                       " Hz a 16000 Hz.");
  }
  return LinearResampler(*made, input_rate);
}

base::Status LinearResampler::resample(std::span<const float> input, std::vector<float>& out,
                                       bool flush) {
  // The library takes a 32-bit count: feed longer input in parts.
  constexpr std::size_t kMaxPart = std::size_t{1} << 24;
  // The body runs once even for empty input, so a call with no samples can still flush.
  do {
    std::size_t part = std::min(input.size(), kMaxPart);
    // Flushing goes with the final part; earlier parts are followed by more of the same stream.
    bool last = part == input.size();
    base::Result<const SherpaOnnxResampleOut*> got = sherpa_call([&] {
      return SherpaOnnxLinearResamplerResample(
          handle_.get(), input.data(), static_cast<std::int32_t>(part), flush && last ? 1 : 0);
    });
    if (!got) return got.error();
    if (const SherpaOnnxResampleOut* result = *got) {
      if (result->samples && result->n > 0) {
        out.insert(out.end(), result->samples, result->samples + result->n);
        // The library's copy is overwritten after it has been appended and before it is freed.
        base::wipe_memory(const_cast<float*>(result->samples),
                          static_cast<std::size_t>(result->n) * sizeof(float));
      }
      (void)sherpa_call([result] { SherpaOnnxLinearResamplerResampleFree(result); });
    }
    input = input.subspan(part);
  } while (!input.empty());
  return {};
}

}  // namespace talmora::nube
