/*
 * Turns a stream of 16 kHz samples into paragraphs with a start time and perhaps a speaker.
 * feed_pipeline collects samples in `pending` and hands over a window once enough are there; each
 * window is split into segments and pieces, and each piece is sent through the cloud callback.
 * `offset` is the time at which the current window starts in the whole recording. finish_pipeline
 * must come last: it handles the remaining samples and replaces the running speaker numbers with
 * the final ones.
 */
#include "talmora/archivo/pipeline/transcription_pipeline.hpp"

#include <algorithm>

#include "talmora/archivo/pipeline/speech_segments.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/nube/cloud/cloud_audio.hpp"
#include "talmora/nube/cloud/voiced_ranges.hpp"
#include "talmora/nube/cloud/wipe_samples.hpp"

namespace talmora::archivo {
namespace {

constexpr double kRate = 16000.0;
constexpr double kVoicedGapSeconds = 1.5;

bool has_text(std::string_view text) {
  return !base::trim_white_space(text).empty();
}

// With a speaker source the segments come from its turns, whose times count from the start of the
// recording, so the offset is taken off again. Without one the voice detector finds them and they
// carry no speaker.
base::Result<std::vector<SpeechSegment>> window_segments(TranscriptionPipeline& pipeline,
                                                         std::span<const float> window) {
  if (pipeline.speakers) {
    return segments_from_turns(pipeline.speakers->diarize(window, pipeline.offset), pipeline.offset,
                               window.size());
  }
  auto ranges = nube::voiced_ranges(*pipeline.detector, window, kVoicedGapSeconds);
  if (!ranges) return ranges.error();
  std::vector<SpeechSegment> segments;
  for (const nube::SampleRange& range : *ranges) {
    segments.push_back({std::nullopt, range.start, range.end});
  }
  return segments;
}

// Sends one piece; false when a callback or the detector stopped the work.
bool transcribe_piece(TranscriptionPipeline& pipeline, std::span<const float> piece, double start,
                      std::optional<unsigned> speaker, const PipelineCallbacks& callbacks) {
  if (!callbacks.progress(start)) return false;
  auto audio = nube::prepare_cloud_audio(*pipeline.detector, piece);
  if (!audio) {
    pipeline.error = audio.error();
    return false;
  }
  // Success without audio means there is nothing to send, and the work goes on.
  if (!*audio) return true;
  std::vector<std::string> texts;
  for (const std::vector<float>& chunk : (*audio)->chunks) {
    std::optional<std::string> text = callbacks.cloud(chunk);
    if (!text) {
      // The texts received before the stop are kept as a paragraph.
      add_paragraph(pipeline, start, speaker, texts);
      return false;
    }
    if (has_text(*text)) texts.push_back(std::move(*text));
  }
  add_paragraph(pipeline, start, speaker, texts);
  return true;
}

}  // namespace

TranscriptionPipeline::~TranscriptionPipeline() {
  // Freeing memory does not clear it, so the samples are wiped first.
  nube::wipe_samples(pending);
}

TranscriptionPipeline new_pipeline(std::shared_ptr<const nube::VoiceDetector> detector,
                                   std::unique_ptr<SpeakerSource> speakers) {
  TranscriptionPipeline pipeline;
  pipeline.detector = std::move(detector);
  pipeline.speakers = std::move(speakers);
  return pipeline;
}

void add_paragraph(TranscriptionPipeline& pipeline, double start, std::optional<unsigned> speaker,
                   const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) {
    if (!joined.empty()) joined += ' ';
    joined += text;
  }
  if (!has_text(joined)) return;
  std::optional<uint64_t> number;
  if (speaker) number = *speaker;
  pipeline.paragraphs.push_back({number, std::move(joined), start});
}

// Returns false when the work must stop. `error` is set here only if the detector failed, which
// tells a failure from a stop by a callback.
bool transcribe_segments(TranscriptionPipeline& pipeline, std::span<const float> window,
                         const PipelineCallbacks& callbacks) {
  if (window.empty()) return true;
  if (!callbacks.progress(pipeline.offset)) return false;
  auto segments = window_segments(pipeline, window);
  if (!segments) {
    pipeline.error = segments.error();
    return false;
  }
  for (const SpeechSegment& segment : *segments) {
    auto samples = window.subspan(segment.start, segment.end - segment.start);
    for (const PieceRange& piece : cut_into_pieces(samples)) {
      // Segment and piece positions add up within the window: 32,000 and 16,000 samples at an
      // offset of 60 s give 63 s.
      double start = static_cast<double>(segment.start + piece.start) / kRate + pipeline.offset;
      if (!transcribe_piece(pipeline, samples.subspan(piece.start, piece.end - piece.start), start,
                            segment.speaker, callbacks)) {
        return false;
      }
    }
  }
  // Moved only after the whole window is done, so after a stop it still marks the start of the
  // unfinished window.
  pipeline.offset += static_cast<double>(window.size()) / kRate;
  return true;
}

bool feed_pipeline(TranscriptionPipeline& pipeline, std::span<const float> samples,
                   const PipelineCallbacks& callbacks) {
  std::vector<float>& pending = pipeline.pending;
  // One buffer of a window and a block: it is allocated once and never doubles.
  if (pending.capacity() < kWindowSamples + samples.size()) {
    // Moved by hand because a vector that grows by itself frees its old buffer without wiping it.
    std::vector<float> larger;
    larger.reserve(kWindowSamples + samples.size());
    larger.assign(pending.begin(), pending.end());
    nube::wipe_samples(pending);
    pending = std::move(larger);
  }
  pending.insert(pending.end(), samples.begin(), samples.end());
  // A loop, since one large block can hold several windows.
  while (pending.size() >= kWindowSamples) {
    std::size_t cut = quietest_frame(pending, kWindowSearchFrom) + kQuietFrameSamples / 2;
    bool go_on = transcribe_segments(pipeline, std::span(pending).first(cut), callbacks);
    // The window goes; the rest moves to the front and its old place is wiped.
    std::size_t rest = pending.size() - cut;
    std::fill_n(pending.begin(), cut, 0.0f);
    // The ranges may overlap; copying forwards is correct because the destination starts before
    // the source.
    std::copy(pending.begin() + static_cast<std::ptrdiff_t>(cut), pending.end(), pending.begin());
    // resize keeps the memory, so the samples left behind the new end must be zeroed before it.
    std::fill(pending.begin() + static_cast<std::ptrdiff_t>(rest), pending.end(), 0.0f);
    pending.resize(rest);
    // Tested only now, so that a stopped window is also removed from the buffer.
    if (!go_on) return false;
  }
  return true;
}

// Takes the pipeline by value and so ends it. The outcome holds the paragraphs made so far even
// after a stop or an error.
PipelineOutcome finish_pipeline(TranscriptionPipeline pipeline, const PipelineCallbacks& callbacks,
                                bool stopped) {
  // The result can be dropped: a failure is already in pipeline.error, and the steps below are the
  // same either way.
  if (!stopped) (void)transcribe_segments(pipeline, pipeline.pending, callbacks);
  nube::wipe_samples(pipeline.pending);

  if (pipeline.speakers) {
    std::vector<std::optional<double>> first(pipeline.speakers->known_speakers());
    for (const TranscriptParagraph& p : pipeline.paragraphs) {
      if (p.speaker && *p.speaker < first.size() && !first[*p.speaker]) {
        // Paragraphs are stored in time order, so the first one found for a speaker is the
        // earliest. Speakers without a paragraph stay empty.
        first[*p.speaker] = p.start;
      }
    }
    std::vector<unsigned> final_numbers = pipeline.speakers->cluster(first);
    for (TranscriptParagraph& p : pipeline.paragraphs) {
      if (!p.speaker) continue;
      if (*p.speaker < final_numbers.size()) {
        p.speaker = final_numbers[*p.speaker];
      } else {
        // A number that the clustering does not cover has no final counterpart, so the paragraph
        // loses its speaker.
        p.speaker.reset();
      }
    }
    pipeline.speakers.reset();
  }
  return {std::move(pipeline.paragraphs), pipeline.offset, std::move(pipeline.error)};
}

}  // namespace talmora::archivo
