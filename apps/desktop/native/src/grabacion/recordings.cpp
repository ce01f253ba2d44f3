/*
 * Holds the job thread and publishes the states of recordings and summaries. Each setter builds
 * the JSON payload, stores the state and then emits the event. A failed or cancelled recording
 * carries the details of the last finished one while its transcript still exists. JobGuard reports
 * unexpected errors through the same setters and frees the busy flag when the job ends.
 */
#include "talmora/desktop/grabacion/recordings.hpp"

#include <algorithm>
#include <system_error>

#include "talmora/desktop/componentes/component_manifest.hpp"

namespace talmora::desktop {

// The job uses the other members, so it must end before they are destroyed.
Recordings::~Recordings() {
  join_job_thread();
}

base::Status Recordings::start_job_thread(std::function<void()> body) {
  std::lock_guard lock(job_thread_mutex_);
  // A thread that has finished stays joinable until it is joined. begin_recording_job takes the
  // busy flag first, so this waits at most for the tail of an earlier job.
  if (job_thread_.joinable()) job_thread_.join();
  try {
    job_thread_ = std::jthread(std::move(body));
  } catch (const std::system_error&) {
    return base::error("No se pudo iniciar el proceso. Intente de nuevo.");
  }
  return {};
}

void Recordings::join_job_thread() {
  std::lock_guard lock(job_thread_mutex_);
  if (job_thread_.joinable()) job_thread_.join();
}

void set_recording_state(const App& app, RecordingState state) {
  Recordings& recordings = *app.recordings;
  if (const auto* ready = std::get_if<recording::Ready>(&state)) {
    recordings.transcript_ready_.set(*ready);
  } else if (std::holds_alternative<recording::Failed>(state) ||
             std::holds_alternative<recording::Cancelled>(state)) {
    std::optional<recording::Ready> kept;
    // The saved details count only while there is a transcript: if a second recording fails, the
    // state still describes the first.
    if (recordings.transcript.read(
            [](const std::optional<Transcript>& t) { return t.has_value(); })) {
      kept = recordings.transcript_ready_.get();
    }
    std::visit(
        [&](auto& s) {
          // The visitor is compiled for every alternative, and those without a kept member skip
          // the assignment.
          if constexpr (requires { s.kept; }) s.kept = std::move(kept);
        },
        state);
  }
  // Built before the state is moved away on the next line, and stored before the event, so a
  // listener that asks for the status gets the new state.
  base::JsonValue payload = recording_state_json(state);
  app.recordings->recording_state_.set(std::move(state));
  app.emit_all("grabacion", payload);
}

void set_summary_state(const App& app, SummaryState state) {
  base::JsonValue payload = summary_state_json(state);
  app.recordings->summary_state_.set(std::move(state));
  app.emit_all("resumen", payload);
}

std::pair<RecordingState, SummaryState> recording_status_pair(const App& app) {
  RecordingState recording = app.recordings->recording_state();
  return {std::move(recording), app.recordings->summary_state()};
}

base::JsonValue recording_status_json(const App& app) {
  auto [recording, summary] = recording_status_pair(app);
  return base::JsonArray{recording_state_json(recording), summary_state_json(summary)};
}

uint64_t count_speakers(const Transcript& paragraphs) {
  uint64_t count = 0;
  for (const auto& paragraph : paragraphs) {
    // Speakers are numbered from 0, so the highest number plus one is the count: paragraphs by 0
    // and 2 give 3. Paragraphs without a speaker add nothing.
    if (paragraph.speaker) count = std::max(count, *paragraph.speaker + 1);
  }
  return count;
}

uint64_t count_recording_speakers(const App& app) {
  return app.recordings->transcript.read(
      [](const std::optional<Transcript>& t) { return t ? count_speakers(*t) : 0; });
}

void cancel_recording(const App& app) {
  // Only raises the flag; the job itself publishes Cancelled when it sees it.
  app.recordings->recording_cancel.store(true);
}

std::string internal_error_text() {
  return "Error interno. Intente de nuevo; si se repite, escriba a " +
         default_component_service().support_email + ".";
}

void JobGuard::fail_internal() noexcept {
  try {
    if (kind_ == JobKind::kSummary) {
      set_summary_state(app_, summary::Failed{internal_error_text()});
    } else {
      set_recording_state(app_, recording::Failed{internal_error_text(), {}});
    }
  } catch (...) {
    // Nothing more can be reported; the flag below still frees the next job.
  }
}

JobGuard::~JobGuard() {
  app_.recordings->release_busy();
}

}  // namespace talmora::desktop
