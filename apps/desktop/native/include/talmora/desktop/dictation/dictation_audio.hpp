#pragma once
// The middle of a dictation: the microphone blocks become one buffer of 16 kHz
// samples (reporting each block's level), and that buffer is prepared for the cloud
// service, sent piece by piece with the user's vocabulary and joined into one
// transcript. Everything here runs on the session thread and writes its counters and
// labels into the session's log. Audio is wiped as soon as it has been copied,
// encoded or sent.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "talmora/base/channel.hpp"
#include "talmora/base/result.hpp"
#include "talmora/base/secret.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/audio_block.hpp"
#include "talmora/desktop/dictation/cloud_client.hpp"
#include "talmora/desktop/registro/session_log.hpp"
#include "talmora/nube/cloud/cloud_audio.hpp"
#include "talmora/nube/cloud/transcript_words.hpp"
#include "talmora/nube/vad/voice_detector.hpp"

namespace talmora::desktop {

// 30 minutes at 16 kHz: only this much of a dictation is transcribed.
inline constexpr std::size_t kMaxDictationSamples = 28'800'000;
inline constexpr char kLongDictationLabel[] =
    "dictado de más de 30 minutos (se transcribe lo primero)";
inline constexpr std::size_t kVocabularyWords = 100;

// What a capture brought: the samples at 16 kHz and, when a voice pass was fed while
// recording and ran to its end, its frames over exactly those samples.
struct Recording {
  std::vector<float> samples;
  std::optional<nube::FrameFlags> frames;
  bool gave_up = false;  // closed after kReleasedAudioWait without audio (see below)
};

struct RecordingOptions {
  // Once set, a channel that brings nothing for kReleasedAudioWait is given up (a
  // capture that never ended must not hold the dictation for ever).
  const std::atomic<bool>* released = nullptr;
  // When set, one pass is fed every kept sample as it comes, so the speech is known
  // as soon as the capture ends. A pass that fails is dropped (no frames).
  const nube::VoiceDetector* detector = nullptr;
};

// Reads blocks until the channel closes (the capture was stopped or the device was
// lost) and returns the samples at 16 kHz, at most kMaxDictationSamples. Each block
// counts in the log and sends a "level" event. A device rate that cannot be resampled
// is an error: the remaining blocks are still read (and wiped) so that the capture can
// end, but no audio at the wrong rate is passed on.
inline constexpr std::chrono::seconds kReleasedAudioWait{5};
base::Result<Recording> record_until_released(base::Receiver<AudioBlock>& blocks, const App& app,
                                              SessionLog& log, RecordingOptions options = {});

// The first 100 distinct written forms of the current user's dictionary, trimmed, in
// their stored order (distinct by lower case; empty ones skipped).
std::vector<std::string> dictation_vocabulary(const App& app);

// Prepares the samples (wiping them) with the detector (the shipped one when null),
// sends the pieces in order and returns the joined transcript, or none when it is
// blank. With `first_pass` (frames fed while recording exactly these samples) the
// detector does not run over the whole audio again. No speech: "sin voz" and noVoice. A detector
// that cannot run: "falló la preparación del audio" and cloudFailed "servicio". No token: reported
// as a closed session, nothing sent. Then as send_cloud_pieces.
std::optional<std::string> transcribe_in_cloud(
    const App& app, const std::optional<base::Secret>& token, uint64_t generation,
    std::vector<float>& samples, SessionLog& log, const nube::VoiceDetector* detector = nullptr,
    const nube::FrameFlags* first_pass = nullptr, const nube::CutChooser& choose_cut = {});

// Sends the pieces in order with the user's vocabulary (wiping each piece once its WAV
// is made) and joins the answers, each capped to the words its length allows (where
// `choose_cut` says), with one space; adds the timing "nube". Words left out by the cap
// are counted in the label "se omitieron N palabras que no coinciden con el audio" and
// the notice wordsOmitted. A failed request is reported and ends the sending; the text
// of the pieces before it still counts. A piece sent after `user_generation` moved away
// from `generation` is wiped unsent.
std::optional<std::string> send_cloud_pieces(const App& app, const base::Secret& token,
                                             uint64_t generation, nube::CloudAudio& audio,
                                             SessionLog& log,
                                             const nube::CutChooser& choose_cut = {});

// The label and the event of a failed request: "sesión cerrada" (and the main window
// comes forward), "versión vieja" (updateRequired), "sin conexión" (cloudFailed
// sinConexion) or "falló el servicio" (cloudFailed servicio).
void report_cloud_failure(const App& app, TranscriptionOutcome::Kind failure, SessionLog& log);

}  // namespace talmora::desktop
