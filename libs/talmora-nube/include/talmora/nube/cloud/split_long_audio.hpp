#pragma once
// Cuts long 16 kHz audio into pieces of at most 120 s, each cut in the quietest tenth
// of a second of the last 30 s of its span.

#include <span>
#include <vector>

namespace talmora::nube {

inline constexpr std::size_t kMaxPieceSamples = 1'920'000;  // 120 s

// Copies of the pieces, in order: none for empty input, one up to 120 s; otherwise
// every piece but the last lasts between 90.05 s and 119.95 s.
std::vector<std::vector<float>> split_long_audio(std::span<const float> samples);

}  // namespace talmora::nube
