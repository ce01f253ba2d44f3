/*
 * Turns microphone blocks into cloud text in two stages. Recording drains the block channel,
 * brings the sound to 16 kHz and stores it up to a fixed limit, feeding the same samples to an
 * optional voice pass. Transcription then prepares the samples, posts the resulting pieces in
 * order and joins the answers. Audio buffers are wiped as soon as the next step no longer needs
 * them, so a step that needs a length or the samples must run before the wipe. Failures are
 * reported through the session log and, in most cases, an event for the interface.
 */
#include "talmora/desktop/dictation/dictation_audio.hpp"

#include <algorithm>
#include <limits>
#include <span>

#include "talmora/base/unicode.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/dictation/dictation_flags.hpp"
#include "talmora/desktop/settings/user_files.hpp"
#include "talmora/nube/cloud/transcript_words.hpp"
#include "talmora/nube/cloud/wav.hpp"
#include "talmora/nube/sherpa/linear_resampler.hpp"
#include "talmora/nube/vad/silero_voice_detector.hpp"

namespace talmora::desktop {

namespace {

constexpr uint32_t kCloudRate = 16000;
// Only decides which blocks count as voiced in the log; quieter blocks are recorded all the same.
constexpr float kVoicedLevel = 0.01f;

template <class T>
void wipe(std::vector<T>& v) {
  // Wiping must precede clear(), which sets the size to zero and would leave nothing to overwrite.
  base::wipe_memory(v.data(), v.size() * sizeof(T));
  v.clear();
  v.shrink_to_fit();
}

void wipe(std::string& s) {
  base::wipe_memory(s.data(), s.size());
  s.clear();
}

// Appends to the recording buffer. When it must grow, the samples move to a larger
// buffer and the old one is wiped before it is released, so no copy of the audio is
// left behind in freed memory.
void append_samples(std::vector<float>& buffer, std::span<const float> samples) {
  if (buffer.size() + samples.size() > buffer.capacity()) {
    std::vector<float> larger;
    // At least doubles the room, so long recordings move rarely. With 100 samples in a buffer of
    // capacity 100, adding 30 reserves 200 and adding 150 reserves 250. The insert below then
    // can't reallocate on its own and leave an unwiped buffer behind.
    larger.reserve(std::max(buffer.size() + samples.size(), 2 * buffer.capacity()));
    larger.assign(buffer.begin(), buffer.end());
    wipe(buffer);
    buffer = std::move(larger);
  }
  buffer.insert(buffer.end(), samples.begin(), samples.end());
}

std::string omitted_words_label(uint64_t omitted) {
  const std::string n = std::to_string(omitted);
  return omitted == 1 ? "se omitió 1 palabra que no coincide con el audio"
                      : "se omitieron " + n + " palabras que no coinciden con el audio";
}

}  // namespace

namespace {

// The next block; none at the end of the channel, or when the capture was released and
// nothing has come for kReleasedAudioWait since (the channel is then closed and
// `gave_up` set).
std::optional<AudioBlock> next_block(base::Receiver<AudioBlock>& blocks, base::Clock& clock,
                                     const std::atomic<bool>* released, bool& gave_up) {
  // Without a release flag there is no time limit: the wait lasts until a block comes or the
  // channel ends.
  if (!released) return blocks.recv();
  constexpr auto kPoll = std::chrono::milliseconds(200);
  std::optional<base::Clock::TimePoint> quiet_since;
  for (;;) {
    auto got = blocks.recv_for(clock, kPoll);
    if (got.ok()) return std::move(got.value());
    if (blocks.senders_gone()) return std::nullopt;
    if (!released->load()) {
      quiet_since.reset();
      continue;
    }
    // The quiet time starts at the first empty poll after the release, not at the release itself,
    // and starts over with each call. If the limit were 500 ms, polls ending 200, 400 and 600 ms
    // after that first one would give up at the third.
    if (!quiet_since) quiet_since = clock.now();
    if (clock.now() - *quiet_since >= kReleasedAudioWait) {
      blocks.close();
      gave_up = true;
      return std::nullopt;
    }
  }
}

// The recording buffer with the voice pass that is fed what the buffer keeps.
class KeptAudio {
 public:
  // The voice pass is optional. With no detector, or one that fails to start, the audio is still
  // kept and the recording simply carries no frames from it.
  explicit KeptAudio(const nube::VoiceDetector* detector) {
    if (!detector) return;
    auto started = detector->start_pass();
    if (started.ok()) pass_ = std::move(started.value());
  }

  // Once kMaxDictationSamples are kept, the rest is dropped.
  bool full() const { return full_; }

  // Keeps what fits and feeds the voice pass exactly those samples, so its frames describe the
  // kept audio and nothing else. With room for 100 samples, a block of 160 has its last 60
  // dropped; a block of exactly 100 also sets full_. If the pass fails once, it is given up and
  // only the buffer goes on.
  void append(std::span<const float> samples) {
    const std::size_t room = kMaxDictationSamples - buffer_.size();
    full_ = full_ || samples.size() >= room;
    samples = samples.first(std::min(samples.size(), room));
    append_samples(buffer_, samples);
    if (pass_ && !pass_->feed(samples).ok()) pass_.reset();
  }

  Recording finish() {
    Recording out;
    out.samples = std::move(buffer_);
    if (pass_) {
      auto frames = pass_->finish();
      if (frames.ok()) out.frames = std::move(frames.value());
      pass_.reset();
    }
    return out;
  }

  void wipe_all() {
    wipe(buffer_);
    pass_.reset();
  }

 private:
  std::vector<float> buffer_;
  std::unique_ptr<nube::VoicePass> pass_;
  bool full_ = false;
};

}  // namespace

// Reads until the channel ends or next_block gives up, even once the buffer is full or the
// conversion has failed. Those later blocks still update the log and the level display and are
// wiped, but their sound isn't kept. A conversion failure is therefore returned only after the
// last block.
base::Result<Recording> record_until_released(base::Receiver<AudioBlock>& blocks, const App& app,
                                              SessionLog& log, RecordingOptions options) {
  KeptAudio kept(options.detector);
  std::optional<uint32_t> decided_rate;
  std::optional<nube::LinearResampler> resampler;
  std::optional<base::Error> failure;
  std::vector<float> converted;
  bool gave_up = false;

  while (auto block = next_block(blocks, *app.clock, options.released, gave_up)) {
    ++log.audio_blocks;
    if (block->level > log.level_max) log.level_max = block->level;
    if (block->level > kVoicedLevel) ++log.voiced_blocks;
    emit_dictation_event(app, ev::Level{block->level});

    // The resampler is chosen at the first block and again whenever the rate changes, not per
    // block, because it carries state from one block to the next. Blocks at 16000 need none and
    // are appended directly; at 48000, 480 samples become about 160.
    if (!failure && (!decided_rate || block->sample_rate != *decided_rate)) {
      decided_rate = block->sample_rate;
      std::optional<nube::LinearResampler> next;
      if (block->sample_rate != kCloudRate) {
        const int32_t rate =
            block->sample_rate > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())
                ? 48000
                : static_cast<int32_t>(block->sample_rate);
        auto made = nube::LinearResampler::to_16k(rate);
        if (made.ok()) {
          next.emplace(std::move(made.value()));
        } else {
          failure = made.error();
        }
      }
      resampler = std::move(next);
    }
    if (!failure && !kept.full()) {
      if (resampler) {
        // A call that gives nothing back counts as an empty result.
        (void)resampler->resample(block->samples, converted);
        kept.append(converted);
        base::wipe_memory(converted.data(), converted.size() * sizeof(float));
        converted.clear();  // its memory is kept for the next block
      } else {
        kept.append(block->samples);
      }
    }
    wipe(block->samples);
  }

  if (failure) {
    kept.wipe_all();
    return *failure;
  }
  // The resampler may hold back the last samples until it is flushed. This has to happen before
  // finish(), which moves the buffer out and closes the voice pass.
  if (resampler) {
    (void)resampler->resample({}, converted, /*flush=*/true);
    if (!kept.full()) kept.append(converted);
    wipe(converted);
    resampler.reset();
  }
  if (kept.full()) log.add_label(kLongDictationLabel);
  Recording recording = kept.finish();
  recording.gave_up = gave_up;
  return recording;
}

// Takes the dictionary in its own order, trimmed, without blanks or repeats that differ only in
// case; the first spelling wins. " Madrid " followed by "MADRID" gives just "Madrid". The limit
// counts accepted words, not entries read.
std::vector<std::string> dictation_vocabulary(const App& app) {
  std::vector<std::string> words;
  std::vector<std::string> taken;  // lower-case forms
  for (const auto& entry : load_user_dictionary(app)) {
    if (words.size() == kVocabularyWords) break;
    std::string written(base::trim_white_space(entry.written));
    if (written.empty()) continue;
    std::string lower = base::to_lower(written);
    if (std::find(taken.begin(), taken.end(), lower) != taken.end()) continue;
    taken.push_back(std::move(lower));
    words.push_back(std::move(written));
  }
  return words;
}

void report_cloud_failure(const App& app, TranscriptionOutcome::Kind failure, SessionLog& log) {
  using Kind = TranscriptionOutcome::Kind;
  switch (failure) {
    case Kind::kSessionClosed:
      log.add_label("sesión cerrada");
      show_main_window(app);
      return;
    case Kind::kUpdateRequired:
      log.add_label("versión vieja");
      emit_dictation_event(app, ev::UpdateRequired{});
      return;
    case Kind::kNoConnection:
      log.add_label("sin conexión");
      emit_dictation_event(app, ev::CloudFailed{"sinConexion"});
      return;
    case Kind::kServiceFailed:
      log.add_label("falló el servicio");
      emit_dictation_event(app, ev::CloudFailed{"servicio"});
      return;
    case Kind::kOk:
      return;
  }
}

// Preparation has three results: an error, no voice, or audio cut into pieces. The frames of an
// earlier pass are used only together with a detector, and must belong to these same samples. The
// caller's samples are wiped and emptied in all three cases, so they can't be sent again.
std::optional<std::string> transcribe_in_cloud(const App& app,
                                               const std::optional<base::Secret>& token,
                                               uint64_t generation, std::vector<float>& samples,
                                               SessionLog& log, const nube::VoiceDetector* detector,
                                               const nube::FrameFlags* first_pass,
                                               const nube::CutChooser& choose_cut) {
  base::Result<std::optional<nube::CloudAudio>> prepared = base::error("");
  if (detector && first_pass) {
    prepared = nube::prepare_cloud_audio(*detector, samples, *first_pass);
  } else if (detector) {
    prepared = nube::prepare_cloud_audio(*detector, samples);
  } else {
    prepared = nube::prepare_cloud_audio(samples);
  }
  wipe(samples);
  if (!prepared.ok()) {
    log.add_label("falló la preparación del audio");
    emit_dictation_event(app, ev::CloudFailed{"servicio"});
    return std::nullopt;
  }
  if (!prepared.value()) {
    log.add_label("sin voz");
    emit_dictation_event(app, ev::NoVoice{});
    return std::nullopt;
  }
  nube::CloudAudio audio = std::move(*prepared.value());
  // Checked after the voice test, so a silent recording is reported as having no voice even when
  // nobody is signed in.
  if (!token) {
    report_cloud_failure(app, TranscriptionOutcome::Kind::kSessionClosed, log);
    return std::nullopt;  // the pieces are wiped with `audio`
  }
  return send_cloud_pieces(app, *token, generation, audio, log, choose_cut);
}

std::optional<std::string> send_cloud_pieces(const App& app, const base::Secret& token,
                                             uint64_t generation, nube::CloudAudio& audio,
                                             SessionLog& log, const nube::CutChooser& choose_cut) {
  const auto vocabulary = dictation_vocabulary(app);
  const auto started = app.clock->now();
  std::vector<std::string> answers;
  uint64_t omitted = 0;
  bool failed = false;
  for (auto& piece : audio.chunks) {
    // Once a piece fails or a newer generation has begun, the remaining pieces are wiped unsent.
    // The loop runs on instead of breaking so that each of them gets wiped. Answers already
    // received are still joined and returned.
    if (failed || dictation_flags().user_generation.load() != generation) {
      wipe(piece);
      continue;
    }
    // Taken before the wipe empties the piece: 40000 samples are 2.5 seconds. The length then
    // limits how many words the answer may hold.
    const double seconds = static_cast<double>(piece.size()) / 16000.0;
    std::string wav = nube::encode_wav(piece);
    wipe(piece);
    auto outcome = post_transcription(app, token, wav, TranscriptionMode::kDictation, vocabulary);
    wipe(wav);
    if (!outcome.ok()) {
      report_cloud_failure(app, outcome.kind, log);
      failed = true;
      continue;
    }
    nube::CappedText capped = nube::limit_words_to_duration(outcome.text, seconds, choose_cut);
    omitted += capped.omitted;
    answers.push_back(std::move(capped.text));
    wipe(outcome.text);
  }
  // Covers the whole loop, including the pause before a retry.
  log.add_timing("nube", app.clock->now() - started);
  if (omitted > 0) {
    log.add_label(omitted_words_label(omitted));
    emit_dictation_event(app, ev::WordsOmitted{omitted});
  }

  std::string joined;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += answers[i];
    wipe(answers[i]);
  }
  // Blank answers count as no text, so the caller never receives a string of spaces.
  if (base::trim_white_space(joined).empty()) {
    wipe(joined);
    return std::nullopt;
  }
  return joined;
}

}  // namespace talmora::desktop
