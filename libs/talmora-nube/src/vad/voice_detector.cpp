/*
 * Runs a voice pass over audio that is already complete, either for the flags of all frames or to
 * count voiced frames up to a wanted number. The count reads flags as they are decided and
 * abandons the pass once it has enough.
 */
#include "talmora/nube/vad/voice_detector.hpp"

#include <algorithm>

namespace talmora::nube {

base::Result<FrameFlags> classify_frames(const VoiceDetector& detector,
                                         std::span<const float> samples) {
  base::Result<std::unique_ptr<VoicePass>> pass = detector.start_pass();
  if (!pass) return pass.error();
  if (base::Status fed = (*pass)->feed(samples); !fed) return fed.error();
  return (*pass)->finish();
}

base::Result<std::size_t> count_voiced_frames(const VoiceDetector& detector,
                                              std::span<const float> samples, std::size_t enough) {
  base::Result<std::unique_ptr<VoicePass>> pass = detector.start_pass();
  if (!pass) return pass.error();
  VoicePass& p = **pass;
  // Blocks of 16 frames: small enough to stop soon after `enough` voiced frames.
  constexpr std::size_t kBlock = 16 * kVadFrameSamples;
  std::size_t voiced = 0;
  std::size_t counted = 0;
  auto count_new = [&](const FrameFlags& flags) {
    // `counted` persists between calls, so flags seen earlier are not counted twice.
    for (; counted < flags.size() && voiced < enough; ++counted) voiced += flags[counted] ? 1 : 0;
  };
  for (std::size_t at = 0; at < samples.size() && voiced < enough; at += kBlock) {
    std::span<const float> block = samples.subspan(at, std::min(kBlock, samples.size() - at));
    if (base::Status fed = p.feed(block); !fed) return fed.error();
    count_new(p.decided());
  }
  // Decisions can trail the samples fed, so too low a count is not final until finish delivers the
  // remaining flags.
  if (voiced < enough) {
    base::Result<FrameFlags> all = p.finish();
    if (!all) return all.error();
    count_new(*all);
  }
  return std::min(voiced, enough);
}

}  // namespace talmora::nube
