/*
 * Reduces a recording to the part that holds speech, in pieces of bounded length. A pass over the
 * whole input gives one flag per frame; the span from first to last voiced frame, plus margins, is
 * copied into pieces, and each piece is judged again by itself before it is kept. Flags from an
 * earlier pass can stand in for the first step. The copies are wiped when they are rejected,
 * replaced or destroyed.
 */
#include "talmora/nube/cloud/cloud_audio.hpp"

#include <algorithm>

#include "talmora/nube/cloud/split_long_audio.hpp"
#include "talmora/nube/cloud/voiced_ranges.hpp"
#include "talmora/nube/cloud/wipe_samples.hpp"
#include "talmora/nube/vad/silero_voice_detector.hpp"

namespace talmora::nube {

namespace {

// More voiced frames than this make speech.
constexpr std::size_t kNoSpeechFrames = 4;

void wipe_all(std::vector<std::vector<float>>& chunks) {
  for (std::vector<float>& chunk : chunks) wipe_samples(chunk);
  chunks.clear();
}

}  // namespace

CloudAudio& CloudAudio::operator=(CloudAudio&& other) {
  // Vector assignment would free the old buffers without overwriting them, so they are wiped
  // first; on self-assignment that would destroy the samples themselves.
  if (this != &other) {
    wipe_all(chunks);
    chunks = std::move(other.chunks);
    seconds = other.seconds;
  }
  return *this;
}

CloudAudio::~CloudAudio() {
  wipe_all(chunks);
}

// Needs at least one voiced frame: with none, `last` would wrap below zero. Flags 0,1,1,0 give
// first 1 and last 2, so the span covers frames 1 and 2, widened by the margins and held within 0
// and `length`.
SampleRange speech_span(const FrameFlags& flags, std::size_t length) {
  auto first =
      static_cast<std::uint64_t>(std::find(flags.begin(), flags.end(), true) - flags.begin());
  auto last =
      static_cast<std::uint64_t>(flags.rend() - std::find(flags.rbegin(), flags.rend(), true)) - 1;
  std::uint64_t start = kVadFrameSamples * first;
  return SampleRange{
      start > kVoicedMarginBefore ? start - kVoicedMarginBefore : 0,
      std::min<std::uint64_t>(length, kVadFrameSamples * (last + 1) + kVoicedMarginAfter)};
}

static base::Result<std::optional<CloudAudio>> prepare_from_frames(const VoiceDetector& detector,
                                                                   std::span<const float> samples,
                                                                   const FrameFlags& first_pass) {
  auto voiced = static_cast<std::size_t>(std::count(first_pass.begin(), first_pass.end(), true));
  if (voiced <= kNoSpeechFrames) return std::optional<CloudAudio>();

  SampleRange kept = speech_span(first_pass, samples.size());
  std::vector<std::vector<float>> pieces =
      split_long_audio(samples.subspan(kept.start, kept.end - kept.start));

  CloudAudio audio;
  std::size_t total = 0;
  for (std::vector<float>& piece : pieces) {
    // Asking for one more than the limit lets the count stop as soon as the test below is settled.
    base::Result<std::size_t> count = count_voiced_frames(detector, piece, kNoSpeechFrames + 1);
    if (!count) {
      // Pieces already moved into `audio` are wiped by its destructor on this return.
      wipe_all(pieces);
      return count.error();
    }
    if (*count > kNoSpeechFrames) {
      total += piece.size();
      audio.chunks.push_back(std::move(piece));
    } else {
      wipe_samples(piece);
    }
  }
  // Rejected pieces do not count. If none was kept, the result still holds a CloudAudio, with no
  // chunks and 0 seconds.
  audio.seconds = static_cast<double>(total) / kCloudSampleRate;
  return std::optional<CloudAudio>(std::move(audio));
}

base::Result<std::optional<CloudAudio>> prepare_cloud_audio(const VoiceDetector& detector,
                                                            std::span<const float> samples) {
  base::Result<FrameFlags> flags = classify_frames(detector, samples);
  if (!flags) return flags.error();
  if (flags->size() != samples.size() / kVadFrameSamples) {
    return base::error("La detección de voz no clasificó todo el audio.");
  }
  return prepare_from_frames(detector, samples, *flags);
}

base::Result<std::optional<CloudAudio>> prepare_cloud_audio(const VoiceDetector& detector,
                                                            std::span<const float> samples,
                                                            const FrameFlags& first_pass) {
  // An incomplete last frame has no flag, hence the rounding down. Flags that do not fit this
  // audio are dropped and the detector runs again.
  if (first_pass.size() != samples.size() / kVadFrameSamples) {
    return prepare_cloud_audio(detector, samples);
  }
  return prepare_from_frames(detector, samples, first_pass);
}

base::Result<std::optional<CloudAudio>> prepare_cloud_audio(std::span<const float> samples) {
  base::Result<std::shared_ptr<const VoiceDetector>> detector = default_voice_detector();
  if (!detector) return detector.error();
  return prepare_cloud_audio(**detector, samples);
}

}  // namespace talmora::nube
