#pragma once
// What the whole-file pipeline needs of speaker identification: the turns of one window,
// the number of speakers known so far, and their final numbers at the end. The Diarizer
// gives them in the program; tests give their own.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "talmora/archivo/diarize/diarizer.hpp"

namespace talmora::archivo {

class SpeakerSource {
 public:
  virtual ~SpeakerSource() = default;
  // The turns of a window that begins `offset` seconds into the recording.
  virtual std::vector<SpeakerTurn> diarize(std::span<const float> window, double offset) = 0;
  virtual std::size_t known_speakers() const = 0;
  // One final number per known speaker (see speaker_clustering.hpp).
  virtual std::vector<unsigned> cluster(
      std::span<const std::optional<double>> first_appearance) const = 0;
};

std::unique_ptr<SpeakerSource> diarizer_speakers(Diarizer diarizer);

}  // namespace talmora::archivo
