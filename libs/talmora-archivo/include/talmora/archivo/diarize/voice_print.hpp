#pragma once
// Voice-print arithmetic shared by the diarizer and the final clustering. All sums run in
// 32-bit floating point, in index order, from negative zero, so results are reproducible.

#include <span>
#include <vector>

namespace talmora::archivo {

// Dot product over the shorter length; the cosine of two unit-length prints.
float voice_print_similarity(std::span<const float> a, std::span<const float> b);

// Scales the print to unit length; a print of zeros stays as it is.
void normalise_voice_print(std::vector<float>& print);

// True when a is below b in the total order of floating-point values
// (-NaN < -inf < … < -0 < +0 < … < +inf < +NaN).
bool total_order_less(float a, float b);

}  // namespace talmora::archivo
