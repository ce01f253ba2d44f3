/*
 * Transcribes a recording on a background thread and publishes each stage as a recording state.
 * begin_recording_job claims the busy flag and starts the thread; run_recording_job calls
 * transcribe_recording and stores its result. The audio is decoded block by block into a pipeline,
 * which calls back to report progress and to send chunks to the cloud. Cancellation is
 * cooperative: a shared flag is checked between steps, and it takes precedence over errors.
 */
#include "talmora/desktop/grabacion/recording_job.hpp"

#include "talmora/desktop/registro/registro_file.hpp"

#include <algorithm>
#include <filesystem>

#include "talmora/archivo/decode/audio_file.hpp"
#include "talmora/archivo/pipeline/format_hms.hpp"
#include "talmora/archivo/pipeline/transcription_pipeline.hpp"
#include "talmora/base/file_io.hpp"
#include "talmora/base/sha256.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/desktop/componentes/componentes.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_audio.hpp"
#include "talmora/desktop/dictation/dictation_flags.hpp"
#include "talmora/desktop/dictation/dictation_session.hpp"
#include "talmora/nube/cloud/transcript_words.hpp"
#include "talmora/nube/cloud/wav.hpp"
#include "talmora/nube/cloud/wipe_samples.hpp"
#include "talmora/nube/vad/silero_voice_detector.hpp"
#include "talmora/text/spelling/speller.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Samples per second, used to turn sample counts into seconds: 48000 samples are 3 s.
constexpr double kRate = 16000.0;

bool dictation_in_progress() {
  const DictationFlags& flags = dictation_flags();
  return flags.capture_running.load() || flags.dictation_busy.load();
}

// A model file of the installed component, described by its size and digest as it is
// now: the installer verified it against the signed list when it was downloaded.
base::Result<nube::ModelFile> installed_model(const fs::path& folder, const char* name,
                                              const char* description) {
  nube::ModelFile model{description, folder / name, 0, {}};
  std::error_code ec;
  model.size = fs::file_size(model.path, ec);
  if (ec) return base::error(kSpeakerModelsNotReadyText);
  auto bytes = base::read_file(model.path);
  if (!bytes) return base::error(kSpeakerModelsNotReadyText);
  model.sha256_hex = base::to_hex(base::sha256(*bytes));
  base::wipe_memory(bytes->data(), bytes->size());
  return model;
}

base::Result<std::unique_ptr<archivo::SpeakerSource>> open_speakers(
    const App& app, std::optional<uint32_t> speaker_count) {
  auto folder = ready_component_folder(app, kSpeakersComponent);
  if (!folder) {
    auto status = component_status(app, kSpeakersComponent);
    // Only a failed component has a reason to show. A missing status or any other state gives the
    // general "not ready" text below.
    if (const auto* failed = status ? std::get_if<ComponentFailed>(&*status) : nullptr) {
      return base::error(kSpeakerModelsFailedText + failed->reason + kSpeakerModelsFailedNextStep);
    }
    return base::error(kSpeakerModelsNotReadyText);
  }
  auto segmentation = installed_model(*folder, "segmentacion.onnx", "segmentación de hablantes");
  if (!segmentation) return segmentation.error();
  auto voice_print = installed_model(*folder, "huella.onnx", "huella de voz");
  if (!voice_print) return voice_print.error();
  archivo::DiarizerOptions options;
  // Without a count the option keeps its default value.
  if (speaker_count) options.speaker_count = *speaker_count;
  options.cluster_threshold = 0.9f;
  options.match_threshold = 0.5f;
  options.threads = 2;
  auto diarizer = archivo::new_diarizer(*segmentation, *voice_print, options);
  if (!diarizer) return diarizer.error();
  return archivo::diarizer_speakers(std::move(*diarizer));
}

// The stop text of a request that failed after some of the recording was transcribed.
std::string stop_text(TranscriptionOutcome::Kind failure, double done) {
  const std::string at = archivo::format_hms(done);
  switch (failure) {
    case TranscriptionOutcome::Kind::kNoConnection:
      return "Se perdió la conexión a internet: se transcribió hasta " + at +
             ". Revise su conexión y vuelva a transcribir la grabación.";
    case TranscriptionOutcome::Kind::kSessionClosed:
      return "La sesión de Norquill se cerró: se transcribió hasta " + at +
             ". Vuelva a iniciar sesión y transcriba de nuevo la grabación.";
    case TranscriptionOutcome::Kind::kUpdateRequired:
      return "Actualice Norquill para seguir transcribiendo: se transcribió hasta " + at + ".";
    default:
      return "El servicio de transcripción falló: se transcribió hasta " + at +
             ". Intente de nuevo en unos minutos.";
  }
}

void process_paragraphs(const text::Processor& processor, Transcript& paragraphs) {
  // Processing can leave a paragraph blank, and such a paragraph is dropped here. The word and
  // speaker totals are counted afterwards, so they match what is kept.
  Transcript kept;
  for (TranscriptParagraph& p : paragraphs) {
    p.text = text::process_text(processor, p.text);
    if (!base::trim_white_space(p.text).empty()) kept.push_back(std::move(p));
  }
  paragraphs = std::move(kept);
}

}  // namespace

uint64_t count_words(const Transcript& paragraphs) {
  uint64_t words = 0;
  for (const auto& p : paragraphs) words += base::split_words(p.text).size();
  return words;
}

// Called by the pipeline with the seconds of audio reached so far; returning false asks it to
// stop. It also holds the job back: while a dictation is in progress this call does not return, so
// the pipeline makes no progress on this thread.
bool report_recording_progress(const App& app, ProgressContext& progress, double seconds) {
  Recordings& recordings = *app.recordings;
  base::Clock& clock = *app.clock;
  if (dictation_in_progress()) {
    set_recording_state(
        app, recording::Transcribing{progress.file, seconds, progress.total, std::nullopt, true});
    auto from = clock.now();
    // Cancellation also ends the wait, so a long dictation cannot delay it.
    while (dictation_in_progress() && !recordings.recording_cancel.load()) {
      clock.sleep_for(kDictationHoldStep);
    }
    // Time spent waiting is subtracted from the active time below; otherwise a pause would inflate
    // the estimate.
    progress.paused += clock.now() - from;
    // Lets the next report through at once, so the "waiting" state is replaced even if less than a
    // second has passed.
    progress.last_report.reset();
  }
  // Checked before the one-second limit, so a cancellation is noticed on every call and not only
  // on those that report.
  if (recordings.recording_cancel.load()) return false;
  auto now = clock.now();
  if (progress.last_report && now - *progress.last_report < 1s) return true;
  progress.last_report = now;
  double active = std::chrono::duration<double>(now - progress.started - progress.paused).count();
  active = std::max(active, 0.0);
  std::optional<double> eta;
  // The remaining audio is scaled by the pace so far. With a total of 600 s, 120 s done and 60 s
  // of active time, the estimate is 480 * 60 / 120 = 240 s. There is none for the first 30 s or
  // when the total length is unknown.
  if (seconds > 30 && progress.total)
    eta = std::max(*progress.total - seconds, 0.0) * active / seconds;
  set_recording_state(app,
                      recording::Transcribing{progress.file, seconds, progress.total, eta, false});
  return true;
}

// Returns the text of one chunk, or nothing when the request failed. The callback's result cannot
// carry the reason, so it is left in cloud.failure, where transcribe_recording reads it after the
// pipeline has finished.
std::optional<std::string> transcribe_chunk_in_cloud(CloudContext& cloud,
                                                     std::span<const float> samples) {
  // cloud.token points to an optional: without a token nothing is sent, and the chunk counts as a
  // closed session.
  if (!*cloud.token) {
    cloud.failure = TranscriptionOutcome::Kind::kSessionClosed;
    return std::nullopt;
  }
  std::string wav = nube::encode_wav(samples);
  TranscriptionOutcome outcome = post_transcription(
      *cloud.app, **cloud.token, wav, TranscriptionMode::kRecording, cloud.vocabulary);
  // Wiped before the outcome is examined, so the encoded audio is cleared on both the failure and
  // the success path.
  base::wipe_memory(wav.data(), wav.size());
  if (!outcome.ok()) {
    // The first failure is the one reported; later ones do not replace it.
    if (!cloud.failure) cloud.failure = outcome.kind;
    return std::nullopt;
  }
  // The limit depends on the length of the chunk, so a short chunk cannot return more words than
  // its duration allows. The result is a separate string, which lets the full answer be wiped
  // next.
  std::string text =
      nube::limit_words_to_duration(outcome.text, static_cast<double>(samples.size()) / kRate).text;
  base::wipe_memory(outcome.text.data(), outcome.text.size());
  return text;
}

base::Result<RecordingResult> transcribe_recording(const App& app,
                                                   const std::optional<base::Secret>& token,
                                                   const std::string& path,
                                                   const std::string& file_name, bool speakers,
                                                   std::optional<uint32_t> speaker_count) {
  Recordings& recordings = *app.recordings;
  set_recording_state(app, recording::Preparing{kOpeningStep});

  // Opened before the speaker models, so an unreadable file is reported without reading and
  // hashing them.
  auto file = archivo::open_audio_file(path);
  if (!file) return file.error();
  std::unique_ptr<archivo::SpeakerSource> speaker_source;
  if (speakers) {
    auto opened = open_speakers(app, speaker_count);
    if (!opened) return opened.error();
    speaker_source = std::move(*opened);
  }
  auto detector = nube::default_voice_detector();
  if (!detector) return detector.error();
  auto pipeline = archivo::new_pipeline(*detector, std::move(speaker_source));

  // The callbacks keep references to cloud and progress, so both must live until finish_pipeline
  // has returned.
  CloudContext cloud{&app, &token, dictation_vocabulary(app), std::nullopt};
  // The clock starts here, after the file and models are open, so preparation does not count in
  // the time estimate.
  ProgressContext progress{file_name, file->total(), app.clock->now(), {}, std::nullopt};
  archivo::PipelineCallbacks callbacks{
      [&](double seconds) { return report_recording_progress(app, progress, seconds); },
      [&](std::span<const float> chunk) { return transcribe_chunk_in_cloud(cloud, chunk); }};

  uint64_t decoded = 0;
  bool stopped = false;
  for (;;) {
    auto block = archivo::next_audio_chunk(*file);
    // A decoding error ends the job at once, without finish_pipeline. An empty block without an
    // error is the normal end of the file.
    if (!block) return block.error();
    if (!*block) break;
    std::vector<float>& samples = **block;
    bool go_on = archivo::feed_pipeline(pipeline, samples, callbacks);
    // Counted before the samples are wiped. The sum gives the duration when the file does not
    // state one: 4800000 samples are 300 s.
    decoded += samples.size();
    nube::wipe_samples(samples);
    if (!go_on) {
      // Tells finish_pipeline that the loop ended early and not at the end of the file.
      stopped = true;
      break;
    }
  }
  archivo::PipelineOutcome outcome =
      archivo::finish_pipeline(std::move(pipeline), callbacks, stopped);

  // Comes first because a cancellation can also leave an error or a failed request behind, and
  // those must not be reported in its place.
  if (recordings.recording_cancel.load()) return base::error(kCancelledReason);
  if (outcome.error) return *outcome.error;
  RecordingResult result;
  result.done = outcome.done;
  result.seconds = file->total().value_or(static_cast<double>(decoded) / kRate);
  if (cloud.failure) {
    // Whatever was transcribed before a failed request is kept; only a failure before
    // the first paragraph ends the job without a transcript.
    bool nothing_kept = outcome.paragraphs.empty();
    if (nothing_kept && *cloud.failure == TranscriptionOutcome::Kind::kSessionClosed)
      return base::error(kSessionClosedText);
    if (nothing_kept && *cloud.failure == TranscriptionOutcome::Kind::kUpdateRequired)
      return base::error(kUpdateRequiredText);
    result.stopped = stop_text(*cloud.failure, outcome.done);
  }

  set_recording_state(app, recording::Preparing{kFinishingStep});
  {
    // The speller and the processor are needed only for this step, so the block releases them
    // before the result is returned.
    std::shared_ptr<const text::Speller> speller = text::build_speller();
    DictationConfig config = build_dictation_config(app, speller);
    process_paragraphs(config.processor, outcome.paragraphs);
  }
  result.paragraphs = std::move(outcome.paragraphs);
  return result;
}

void run_recording_job(const App& app, const std::optional<base::Secret>& token,
                       const std::string& path, bool speakers, std::optional<uint32_t> count) {
  Recordings& recordings = *app.recordings;
  std::string file_name = fs::path(path).filename().string();
  // Zero speakers is treated as no count given.
  if (count && *count == 0) count.reset();

  auto result = transcribe_recording(app, token, path, file_name, speakers, count);
  if (!result) {
    // The flag, not the error's text, separates a cancellation from a failure. Only failures are
    // logged.
    if (recordings.recording_cancel.load()) {
      set_recording_state(app, recording::Cancelled{});
    } else {
      log_library_failure(app, "grabacion", result.error().message, result.error().detail);
      set_recording_state(app, recording::Failed{result.error().message, {}});
    }
    return;
  }
  RecordingResult& r = *result;
  // Both totals must be taken before the paragraphs are moved into the shared transcript.
  uint64_t words = count_words(r.paragraphs);
  uint64_t speaker_total = count_speakers(r.paragraphs);
  bool dropped = recordings.transcript.update([&](std::optional<Transcript>& transcript) {
    // The last point at which a cancellation takes effect: the previous transcript then stays as
    // it was. Once the new one is stored, the job ends as Ready.
    if (recordings.recording_cancel.load()) return true;
    transcript = std::move(r.paragraphs);
    return false;
  });
  if (dropped) {
    set_recording_state(app, recording::Cancelled{});
    return;
  }
  // The summary was of the transcript just replaced.
  recordings.summary_text.set(std::nullopt);
  set_summary_state(app, summary::Idle{});
  // Published after the transcript is stored and the old summary cleared, so whoever reacts to
  // Ready finds the new text.
  set_recording_state(
      app, recording::Ready{file_name, r.seconds, words, speaker_total, std::move(r.stopped),
                            r.done, fs::path(path).parent_path().string()});
}

base::Status begin_recording_job(const App& app, const std::string& path, bool speakers,
                                 std::optional<uint32_t> count) {
  Recordings& recordings = *app.recordings;
  // From here on the flag must be released on every path: by the JobGuard once the thread runs, or
  // below if it never starts.
  if (!recordings.take_busy()) return base::error(kRecordingBusyText);
  // Clears a cancellation left by an earlier job, which would otherwise end this one at its first
  // check. It must happen before the thread starts.
  recordings.recording_cancel.store(false);
  if (app.controller) send_controller_command(*app.controller, cmd::LongText{std::nullopt});

  // The token is loaded on the calling thread and the path is copied, so the job does not depend
  // on the caller's arguments. The App is only referenced and must outlive the thread.
  auto started =
      recordings.start_job_thread([&app, token = load_access_token(app), path, speakers, count] {
        // Created first so that it is destroyed last: the busy flag is released after the job has
        // published its final state.
        JobGuard guard(app, JobKind::kRecording);
        guard.run([&] { run_recording_job(app, token, path, speakers, count); });
      });
  if (!started) {
    recordings.release_busy();
    return started.error();
  }
  return {};
}

}  // namespace talmora::desktop
