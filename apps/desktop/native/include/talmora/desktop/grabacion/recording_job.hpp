#pragma once
// The transcription of a recorded file, on a job thread of its own: the file is decoded
// block by block into the whole-file pipeline, which sends the speech to the cloud
// service (mode "grabacion", with the user's vocabulary); the paragraphs are finished by
// the text processor and stored as the transcript. Progress, holds while the user
// dictates, cancels and failures are reported as the recording state.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "talmora/base/clock.hpp"
#include "talmora/base/result.hpp"
#include "talmora/base/secret.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/cloud_client.hpp"
#include "talmora/desktop/grabacion/recordings.hpp"

namespace talmora::desktop {

inline constexpr char kRecordingBusyText[] = "Ya hay una grabación en proceso.";
inline constexpr char kOpeningStep[] = "Abriendo la grabación";
inline constexpr char kFinishingStep[] = "Terminando la transcripción";
inline constexpr char kSpeakerModelsNotReadyText[] =
    "Los modelos para identificar a quién habla todavía se están descargando. Intente en "
    "unos minutos o desactive esa opción.";
// The speaker models could not be downloaded (the component failed): followed by its
// reason. Unlike a download in progress, waiting does not help until it is retried.
inline constexpr char kSpeakerModelsFailedText[] =
    "No se pudieron descargar los modelos para identificar a quién habla: ";
inline constexpr char kSpeakerModelsFailedNextStep[] =
    " Use «Reintentar» o desactive «Identificar quién habla».";
inline constexpr char kUpdateRequiredText[] = "Actualice Norquill para seguir transcribiendo.";
inline constexpr char kSessionClosedText[] =
    "La sesión de Norquill se cerró. Vuelva a iniciar sesión y transcriba de nuevo la "
    "grabación.";
// The internal reason of a cancelled job; never shown.
inline constexpr char kCancelledReason[] = "cancelled";
inline constexpr std::chrono::milliseconds kDictationHoldStep{200};

struct RecordingResult {
  Transcript paragraphs;
  std::optional<std::string> stopped;  // why it ended before the end of the recording
  double done = 0;                     // seconds transcribed
  double seconds = 0;                  // the recording's length
};

// The command start_recording: takes `busy` ("Ya hay una grabación en proceso." when a
// recording or summary job runs), clears the cancel flag, the transcript and the
// summary, drops a long text armed for typing, and starts the job thread. A count of 0
// is no count. When the thread cannot start, `busy` is freed and the error returned.
base::Status begin_recording_job(const App& app, const std::string& path, bool speakers,
                                 std::optional<uint32_t> count);

// The job's body (the JobGuard is the caller's): reports the final state.
void run_recording_job(const App& app, const std::optional<base::Secret>& token,
                       const std::string& path, bool speakers, std::optional<uint32_t> count);

// Opens, decodes, transcribes and finishes the recording; a reason when it failed.
base::Result<RecordingResult> transcribe_recording(const App& app,
                                                   const std::optional<base::Secret>& token,
                                                   const std::string& path,
                                                   const std::string& file_name, bool speakers,
                                                   std::optional<uint32_t> speaker_count);

// The words of the paragraphs, split at Unicode white space.
uint64_t count_words(const Transcript& paragraphs);

// The state of one job's progress reports.
struct ProgressContext {
  std::string file;
  std::optional<double> total;
  base::Clock::TimePoint started;
  base::Clock::Duration paused{};
  std::optional<base::Clock::TimePoint> last_report;
};

// Reports the position reached (seconds). While a dictation runs it reports `waiting`
// and holds, polling every 200 ms; false once the user cancelled. Regular reports come
// at most once a second; `eta` only past 30 s of a recording of known length.
bool report_recording_progress(const App& app, ProgressContext& progress, double seconds);

// The state of one job's cloud requests.
struct CloudContext {
  const App* app = nullptr;
  const std::optional<base::Secret>* token = nullptr;
  std::vector<std::string> vocabulary;
  std::optional<TranscriptionOutcome::Kind> failure;  // the first failed request
};

// One chunk to the service: its text capped to its length, or none (the failure is
// kept) to stop. Without a token nothing is sent and the session counts as closed.
std::optional<std::string> transcribe_chunk_in_cloud(CloudContext& cloud,
                                                     std::span<const float> samples);

}  // namespace talmora::desktop
