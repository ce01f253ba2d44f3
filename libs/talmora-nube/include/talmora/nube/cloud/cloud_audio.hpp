#pragma once
// Audio reduced to its speech for the cloud transcription service: voice-activity
// detection over the whole input, trimmed to the speech with 0.3 s kept before it and
// 0.5 s after, cut at quiet moments into pieces of at most 120 s, and pieces in which
// a fresh detector finds no speech dropped. Input and output are 16 kHz mono floats.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "talmora/base/result.hpp"
#include "talmora/nube/cloud/voiced_ranges.hpp"
#include "talmora/nube/vad/voice_detector.hpp"

namespace talmora::nube {

// The pieces to send, in order. Whatever is still held is wiped when it goes.
struct CloudAudio {
  std::vector<std::vector<float>> chunks;  // each at most 1,920,000 samples (120 s)
  double seconds = 0;                      // total samples of the chunks / 16,000

  CloudAudio() = default;
  CloudAudio(CloudAudio&&) = default;
  CloudAudio& operator=(CloudAudio&&);
  CloudAudio(const CloudAudio&) = delete;
  CloudAudio& operator=(const CloudAudio&) = delete;
  ~CloudAudio();
};

// Prepares `samples` with the shipped detector (default_voice_detector()). Nothing when
// the audio holds no speech (at most 4 voiced frames); an error when the detector
// cannot run (its model missing or damaged, the library failing).
base::Result<std::optional<CloudAudio>> prepare_cloud_audio(std::span<const float> samples);

base::Result<std::optional<CloudAudio>> prepare_cloud_audio(const VoiceDetector& detector,
                                                            std::span<const float> samples);

// The same, with the frames of a pass that already ran over exactly these samples
// (fed while they were captured). Flags of another length are ignored and a fresh
// pass runs instead, so the pieces are always those of a pass over `samples`.
base::Result<std::optional<CloudAudio>> prepare_cloud_audio(const VoiceDetector& detector,
                                                            std::span<const float> samples,
                                                            const FrameFlags& first_pass);

// The kept span of step 2: from 0.3 s before the first voiced frame to 0.5 s after the
// end of the last one, clipped to the input. Requires at least one voiced frame.
SampleRange speech_span(const FrameFlags& flags, std::size_t length);

}  // namespace talmora::nube
