/*
 * Turns speaker turns into sample ranges within a window, and cuts long ranges into pieces at
 * quiet places. Turns are sorted by start and folded one by one into the last segment, which is
 * extended, interrupted or followed by a new one. Pieces lie end to end and cover their whole
 * segment.
 */
#include "talmora/archivo/pipeline/speech_segments.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>

namespace talmora::archivo {
namespace {

constexpr std::uint64_t kMergeGapSamples = 24'000;   // 1.5 s
constexpr std::size_t kPieceSearchFrom = 1'120'000;  // 70 s

float frame_energy(const float* frame) {
  float sum = 0;
  for (std::size_t i = 0; i < kQuietFrameSamples; ++i) sum += frame[i] * frame[i];
  // Infinity is never below the best energy, so a frame with NaN samples is not chosen.
  return std::isnan(sum) ? std::numeric_limits<float>::infinity() : sum;
}

std::uint64_t to_position(double seconds, double offset, std::uint64_t limit) {
  double x = (seconds - offset) * 16000.0;
  if (!(x > 0)) return 0;  // negative or NaN
  if (x >= static_cast<double>(limit)) return limit;
  return static_cast<std::uint64_t>(x);
}

}  // namespace

// The caller must supply kQuietFrames whole frames after `from`, as no bounds are checked. Ties go
// to the earliest frame, and `from` is returned if no frame has finite energy.
std::size_t quietest_frame(std::span<const float> samples, std::size_t from) {
  std::size_t best = from;
  float best_energy = std::numeric_limits<float>::infinity();
  for (std::size_t k = 0; k < kQuietFrames; ++k) {
    std::size_t start = from + k * kQuietFrameSamples;
    float e = frame_energy(samples.data() + start);
    if (e < best_energy) {
      best = start;
      best_energy = e;
    }
  }
  return best;
}

std::vector<SpeechSegment> segments_from_turns(std::vector<SpeakerTurn> turns, double offset,
                                               std::uint64_t window_samples) {
  std::stable_sort(turns.begin(), turns.end(), [](const SpeakerTurn& a, const SpeakerTurn& b) {
    return std::strong_order(a.start, b.start) < 0;
  });
  std::vector<SpeechSegment> segments;
  for (const SpeakerTurn& turn : turns) {
    std::uint64_t s = to_position(turn.start, offset, window_samples);
    std::uint64_t e = to_position(turn.end, offset, window_samples);
    if (s >= e) continue;
    if (!segments.empty()) {
      SpeechSegment& last = segments.back();
      // With a last end of 100,000, a turn of the same speaker starting at 120,000 is joined, as
      // the limit is 124,000.
      if (last.speaker == turn.speaker && s <= last.end + kMergeGapSamples) {
        last.end = std::max(last.end, e);
        continue;
      }
      if (last.speaker != turn.speaker && s < last.end) {
        // Copied because push_back may move the vector and leave `last` dangling. A speaker at 0
        // to 100,000 interrupted from 30,000 to 50,000 gets two parts, 0 to 30,000 and 50,000 to
        // 100,000, around the other's.
        SpeechSegment interrupted = last;
        last.end = s;
        segments.push_back({turn.speaker, s, e});
        if (e < interrupted.end) segments.push_back({interrupted.speaker, e, interrupted.end});
        continue;
      }
    }
    segments.push_back({turn.speaker, s, e});
  }
  // An interruption at or before the start of the last segment leaves that one empty or reversed.
  std::erase_if(segments, [](const SpeechSegment& seg) { return seg.start >= seg.end; });
  return segments;
}

std::vector<PieceRange> cut_into_pieces(std::span<const float> segment) {
  std::vector<PieceRange> pieces;
  const std::uint64_t length = segment.size();
  std::uint64_t h = 0;
  while (length - h > kMaxPieceSamples) {
    // The cut falls in the middle of the quiet frame, and always beyond `h`, so the loop ends.
    std::uint64_t cut = quietest_frame(segment, h + kPieceSearchFrom) + kQuietFrameSamples / 2;
    pieces.push_back({h, cut});
    h = cut;
  }
  if (length > h) pieces.push_back({h, length});
  return pieces;
}

}  // namespace talmora::archivo
