#pragma once
// The whole-file pipeline: decoded 16 kHz mono samples in, transcript paragraphs out.
// Samples gather into windows of at most 620 s cut at the quietest moment after 600 s;
// each window's speech (voice-activity ranges, or speaker turns when speakers are
// identified) is cut into pieces of at most 90 s, and each piece's speech is sent
// through the `cloud` callback. At the end speakers are renumbered over the recording.
// At most one window of samples is held, whatever the recording's length.
//
// Thread safety: a pipeline, its speaker source and its callbacks run on one thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "talmora/archivo/pipeline/speaker_source.hpp"
#include "talmora/archivo/pipeline/transcript_paragraph.hpp"
#include "talmora/base/result.hpp"
#include "talmora/nube/vad/voice_detector.hpp"

namespace talmora::archivo {

inline constexpr std::size_t kWindowSamples = 9'920'000;     // 620 s
inline constexpr std::size_t kWindowSearchFrom = 9'600'000;  // 600 s

struct PipelineCallbacks {
  // The position reached, in seconds of the recording; false stops the work.
  std::function<bool(double seconds)> progress;
  // One chunk of speech (mono, 16 kHz) to transcribe: its text, or none to stop.
  std::function<std::optional<std::string>(std::span<const float> chunk)> cloud;
};

struct TranscriptionPipeline {
  std::shared_ptr<const nube::VoiceDetector> detector;
  std::unique_ptr<SpeakerSource> speakers;  // null when speakers are not identified
  std::vector<float> pending;               // received and not yet transcribed
  std::vector<TranscriptParagraph> paragraphs;
  double offset = 0;  // seconds before the first pending sample
  // Set when the voice detector could not run; the work stopped there.
  std::optional<base::Error> error;

  TranscriptionPipeline() = default;
  TranscriptionPipeline(TranscriptionPipeline&&) = default;
  TranscriptionPipeline& operator=(TranscriptionPipeline&&) = default;
  ~TranscriptionPipeline();
};

struct PipelineOutcome {
  std::vector<TranscriptParagraph> paragraphs;
  double done = 0;  // the end of the last window transcribed to its end, in seconds
  std::optional<base::Error> error;
};

TranscriptionPipeline new_pipeline(std::shared_ptr<const nube::VoiceDetector> detector,
                                   std::unique_ptr<SpeakerSource> speakers);

// Takes the next decoded block; false when a callback (or the detector) stopped the work.
bool feed_pipeline(TranscriptionPipeline& pipeline, std::span<const float> samples,
                   const PipelineCallbacks& callbacks);

// Transcribes what is still pending (unless `stopped`: the decoding ended early) and
// gives the paragraphs with their final speaker numbers.
PipelineOutcome finish_pipeline(TranscriptionPipeline pipeline, const PipelineCallbacks& callbacks,
                                bool stopped);

// Transcribes one window that begins at the pipeline's offset; false when stopped.
bool transcribe_segments(TranscriptionPipeline& pipeline, std::span<const float> window,
                         const PipelineCallbacks& callbacks);

// Appends a paragraph of the texts joined by single spaces, unless that is blank.
void add_paragraph(TranscriptionPipeline& pipeline, double start, std::optional<unsigned> speaker,
                   const std::vector<std::string>& texts);

}  // namespace talmora::archivo
