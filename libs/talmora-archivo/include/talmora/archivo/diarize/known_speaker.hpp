#pragma once
// The speakers of one recording as the diarizer knows them, the options it runs with,
// and the turns it reports.

#include <cstdint>
#include <optional>
#include <vector>

namespace talmora::archivo {

struct DiarizerOptions {
  // The number of speakers the user gave; never 0 (no count is std::nullopt).
  std::optional<unsigned> speaker_count;
  // Threshold of the library's own clustering inside one window (1 − cosine distance).
  float cluster_threshold = 0.9f;
  // Voice-print similarity that attaches a window speaker to a known one, and that merges
  // known speakers at the end of the recording.
  float match_threshold = 0.5f;
  // Inference threads of each model.
  int32_t threads = 2;
};

// One speaker found so far; its position in the list is its known-speaker number.
struct KnownSpeaker {
  std::vector<float> voice_print;  // unit length, or empty when none could be computed
  double seconds = 0;              // speech attributed to it so far
};

struct SpeakerTurn {
  double start = 0;  // seconds from the beginning of the recording
  double end = 0;
  unsigned speaker = 0;  // known-speaker number

  bool operator==(const SpeakerTurn&) const = default;
};

}  // namespace talmora::archivo
