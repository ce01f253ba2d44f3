#pragma once
// Voice-activity detection as the cloud preparation uses it: 16 kHz mono audio is
// classified in consecutive frames of 256 samples (16 ms), each voiced or not. Every
// pass over some audio starts from a fresh detector; a trailing part shorter than a
// frame is not classified.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "talmora/base/result.hpp"

namespace talmora::nube {

inline constexpr std::uint32_t kCloudSampleRate = 16000;
inline constexpr std::size_t kVadFrameSamples = 256;

// One flag per complete frame of a pass, in order: true when voiced.
using FrameFlags = std::vector<bool>;

// One pass of one fresh detector. Samples may come in blocks of any size (during a
// capture, say); frames run on across blocks.
class VoicePass {
 public:
  virtual ~VoicePass() = default;

  virtual base::Status feed(std::span<const float> samples) = 0;

  // The frames whose flags are already final, from the first frame on.
  virtual const FrameFlags& decided() const = 0;

  // Ends the pass: the flags of every complete frame fed.
  virtual base::Result<FrameFlags> finish() = 0;
};

// Makes fresh passes; shared between threads.
class VoiceDetector {
 public:
  virtual ~VoiceDetector() = default;
  virtual base::Result<std::unique_ptr<VoicePass>> start_pass() const = 0;
};

// One whole pass over `samples`.
base::Result<FrameFlags> classify_frames(const VoiceDetector& detector,
                                         std::span<const float> samples);

// Counts the voiced frames of a fresh pass over `samples`, stopping as soon as
// `enough` have been seen (so the answer is min(count, enough)).
base::Result<std::size_t> count_voiced_frames(const VoiceDetector& detector,
                                              std::span<const float> samples, std::size_t enough);

}  // namespace talmora::nube
