#pragma once
// The stretches of speech of one window of a recording and how long stretches are cut:
// speaker turns merged and cut into segments, and segments cut into pieces of at most
// 90 s at their quietest moment. Sample positions are at 16 kHz, relative to the window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "talmora/archivo/diarize/known_speaker.hpp"

namespace talmora::archivo {

inline constexpr std::size_t kMaxPieceSamples = 1'440'000;  // 90 s
inline constexpr std::size_t kQuietFrameSamples = 1'600;    // 0.1 s
inline constexpr std::size_t kQuietFrames = 200;            // 20 s searched per cut

struct SpeechSegment {
  std::optional<unsigned> speaker;  // known-speaker number
  std::uint64_t start = 0;          // end exclusive
  std::uint64_t end = 0;

  bool operator==(const SpeechSegment&) const = default;
};

struct PieceRange {
  std::uint64_t start = 0;  // relative to the segment, end exclusive
  std::uint64_t end = 0;

  bool operator==(const PieceRange&) const = default;
};

// The start of the quietest of `kQuietFrames` frames of 0.1 s beginning at `from`
// (energy summed in 32-bit floats; the earliest of equal energies; a frame holding a
// NaN is never the quietest). The frames must lie inside `samples`.
std::size_t quietest_frame(std::span<const float> samples, std::size_t from);

// Segments from the turns of a window of `window_samples` samples that begins `offset`
// seconds into the recording. One speaker's turns less than 1.5 s apart merge; a turn
// that starts inside another speaker's segment cuts it, and that speaker resumes after
// it. Turns outside the window give nothing; empty segments are dropped.
std::vector<SpeechSegment> segments_from_turns(std::vector<SpeakerTurn> turns, double offset,
                                               std::uint64_t window_samples);

// Cuts a segment into pieces of at most 90 s: while more than 90 s remain, the cut falls
// in the middle of the quietest frame between 70 and 90 s from the piece's start.
std::vector<PieceRange> cut_into_pieces(std::span<const float> segment);

}  // namespace talmora::archivo
