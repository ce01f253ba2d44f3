/*
 * Copies audio into consecutive pieces no longer than kMaxPieceSamples, with no sample lost or
 * repeated. While too much remains, it cuts in the middle of the quietest window of the search
 * stretch and goes on from there.
 */
#include "talmora/nube/cloud/split_long_audio.hpp"

#include <cmath>
#include <limits>

namespace talmora::nube {

namespace {

constexpr std::size_t kSearchFrom = 1'440'000;  // the last 30 s of the next 120 s
constexpr std::size_t kWindow = 1'600;          // 0.1 s
constexpr std::size_t kWindows = 300;

double energy(const float* window) {
  double sum = 0;
  for (std::size_t i = 0; i < kWindow; ++i) sum += static_cast<double>(window[i]) * window[i];
  // A window with a NaN sample is never the quietest.
  return std::isnan(sum) ? std::numeric_limits<double>::infinity() : sum;
}

}  // namespace

std::vector<std::vector<float>> split_long_audio(std::span<const float> samples) {
  std::vector<std::vector<float>> pieces;
  std::size_t n = samples.size();
  std::size_t s = 0;
  // More than kMaxPieceSamples must remain, which keeps the windows read below inside the input.
  while (n - s > kMaxPieceSamples) {
    std::size_t best = 0;
    double best_energy = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < kWindows; ++k) {
      double e = energy(samples.data() + s + kSearchFrom + k * kWindow);
      // The strict comparison keeps the earliest of equally quiet windows, and window 0 if all are
      // infinite.
      if (k == 0 || e < best_energy) {
        best = k;
        best_energy = e;
      }
    }
    // The first piece ends between sample 1,440,800 (k = 0) and 1,919,200 (k = 299).
    std::size_t cut = s + kSearchFrom + best * kWindow + kWindow / 2;
    pieces.emplace_back(samples.begin() + static_cast<std::ptrdiff_t>(s),
                        samples.begin() + static_cast<std::ptrdiff_t>(cut));
    s = cut;
  }
  if (n > s) pieces.emplace_back(samples.begin() + static_cast<std::ptrdiff_t>(s), samples.end());
  return pieces;
}

}  // namespace talmora::nube
