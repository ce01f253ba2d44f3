/*
 * Turns per-frame voice flags into sample ranges. Voiced frames separated by short enough gaps
 * form one range, which is widened by the margins and clipped to the audio; ranges that then touch
 * or overlap are merged. The other two functions obtain the flags first, with a given detector or
 * the default one.
 */
#include "talmora/nube/cloud/voiced_ranges.hpp"

#include <algorithm>
#include <cmath>

#include "talmora/nube/vad/silero_voice_detector.hpp"

namespace talmora::nube {

namespace {
constexpr std::uint64_t kFrame = kVadFrameSamples;
}  // namespace

std::vector<SampleRange> voiced_ranges_in_frames(const FrameFlags& flags, std::uint64_t length,
                                                 double gap_seconds) {
  // The most unvoiced frames that may stand between two voiced frames of one range.
  double gap_samples = std::floor((gap_seconds > 0 ? gap_seconds : 0.0) * kCloudSampleRate);
  // At 16 kHz with 256-sample frames, 1.5 s is 24,000 samples or 93.75 frames, so max_gap is 94.
  // Comparing as doubles before the cast keeps a huge gap from overflowing the integer.
  double gap_frames = std::ceil(gap_samples / static_cast<double>(kFrame));
  std::size_t max_gap = gap_frames >= static_cast<double>(flags.size())
                            ? flags.size()
                            : static_cast<std::size_t>(gap_frames);

  std::vector<SampleRange> ranges;
  std::size_t i = 0;
  while (i < flags.size()) {
    if (!flags[i]) {
      ++i;
      continue;
    }
    std::size_t last = i;
    std::size_t j = i + 1;
    for (; j < flags.size(); ++j) {
      if (flags[j]) {
        // `last` is the latest voiced frame, so at an unvoiced `j`, j - last is the length of the
        // current gap. The range ends at `last`, without the gap that closed it.
        last = j;
      } else if (j - last > max_gap) {
        break;
      }
    }
    std::uint64_t first_sample = kFrame * i;
    SampleRange range{first_sample > kVoicedMarginBefore ? first_sample - kVoicedMarginBefore : 0,
                      std::min(length, kFrame * (last + 1) + kVoicedMarginAfter)};
    if (!ranges.empty() && ranges.back().end >= range.start) {
      ranges.back().end = range.end;
    } else {
      ranges.push_back(range);
    }
    // Frame `j` is unvoiced or past the end, so no voiced frame is skipped.
    i = j;
  }
  return ranges;
}

base::Result<std::vector<SampleRange>> voiced_ranges(const VoiceDetector& detector,
                                                     std::span<const float> samples,
                                                     double gap_seconds) {
  base::Result<FrameFlags> flags = classify_frames(detector, samples);
  if (!flags) return flags.error();
  return voiced_ranges_in_frames(*flags, samples.size(), gap_seconds);
}

base::Result<std::vector<SampleRange>> voiced_ranges(std::span<const float> samples,
                                                     double gap_seconds) {
  base::Result<std::shared_ptr<const VoiceDetector>> detector = default_voice_detector();
  if (!detector) return detector.error();
  return voiced_ranges(**detector, samples, gap_seconds);
}

}  // namespace talmora::nube
