#pragma once
// The stretches of speech in 16 kHz audio, each with 0.3 s kept before its first
// voiced frame and 0.5 s after its last; voiced frames closer than a given gap belong
// to one stretch, and stretches whose margins touch are merged.

#include <cstdint>
#include <span>
#include <vector>

#include "talmora/base/result.hpp"
#include "talmora/nube/vad/voice_detector.hpp"

namespace talmora::nube {

// The margins kept around voiced frames, in samples: 0.3 s before the first, 0.5 s after
// the last.
inline constexpr std::uint64_t kVoicedMarginBefore = 4'800;
inline constexpr std::uint64_t kVoicedMarginAfter = 8'000;

// Sample indices, end exclusive.
struct SampleRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const SampleRange&) const = default;
};

// Ordered, non-overlapping ranges of `samples` with speech, from a fresh pass of the
// shipped detector (default_voice_detector()). Recordings pass a gap of 1.5 s.
base::Result<std::vector<SampleRange>> voiced_ranges(std::span<const float> samples,
                                                     double gap_seconds);

// The same with another detector.
base::Result<std::vector<SampleRange>> voiced_ranges(const VoiceDetector& detector,
                                                     std::span<const float> samples,
                                                     double gap_seconds);

// The same over the frames of a pass; `length` is the number of samples classified.
std::vector<SampleRange> voiced_ranges_in_frames(const FrameFlags& flags, std::uint64_t length,
                                                 double gap_seconds);

}  // namespace talmora::nube
