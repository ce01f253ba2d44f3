/*
 * Scales voice prints to length one and compares them by dot product, which for such prints is the
 * cosine similarity.
 */
#include "talmora/archivo/diarize/voice_print.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace talmora::archivo {

float voice_print_similarity(std::span<const float> a, std::span<const float> b) {
  const std::size_t n = std::min(a.size(), b.size());
  float sum = -0.0f;
  for (std::size_t i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

void normalise_voice_print(std::vector<float>& print) {
  float sum = -0.0f;
  for (float v : print) sum += v * v;
  // An empty, all-zero or NaN print is left as it is, since dividing by its length would give no
  // usable values.
  if (sum > 0.0f) {
    const float norm = std::sqrt(sum);
    for (float& v : print) v /= norm;
  }
}

bool total_order_less(float a, float b) {
  return std::strong_order(a, b) < 0;
}

}  // namespace talmora::archivo
