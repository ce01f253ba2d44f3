#pragma once
// The managed state of recordings and summaries: the last transcript and summary, the
// states of the recording job and of the summary job, the running summary server, and
// the flags that keep to one job at a time and carry the user's cancels. One exists for
// the whole run; the commands and both job threads reach it through App::recordings.
//
// Thread safety: every field that is not a flag has a lock of its own, held only to
// copy, replace or read through its value; no code holds two of them at once. Events
// are emitted after the lock is released.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "talmora/archivo/pipeline/transcript_paragraph.hpp"
#include "talmora/base/shared_child.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/grabacion/job_states.hpp"

namespace talmora::desktop {

using archivo::TranscriptParagraph;
using Transcript = std::vector<TranscriptParagraph>;

// A value behind a lock of its own.
template <class T>
class Locked {
 public:
  Locked() = default;
  explicit Locked(T value) : value_(std::move(value)) {}

  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  // Calls fn(const T&) under the lock and returns what it returns.
  template <class Fn>
  auto read(Fn&& fn) const {
    std::lock_guard lock(mutex_);
    return fn(std::as_const(value_));
  }
  // Calls fn(T&) under the lock and returns what it returns.
  template <class Fn>
  auto update(Fn&& fn) {
    std::lock_guard lock(mutex_);
    return fn(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

class Recordings {
 public:
  // The paragraphs of the last finished transcription; none at start. A new job
  // replaces them only when it ends ready: until then, and when it fails or is
  // cancelled, the earlier transcript stays.
  Locked<std::optional<Transcript>> transcript;
  // The last summary, of the transcript above; cleared when a new transcript replaces it.
  Locked<std::optional<std::string>> summary_text;
  // The process of the running summary server, so that another thread can stop it;
  // null when none runs.
  Locked<base::SharedChildHandle> summary_server;

  // A recording job or a summary job runs. Taken with take_busy(); cleared only by the
  // job's JobGuard, or by a starter that failed after taking it.
  std::atomic<bool> busy{false};
  std::atomic<bool> recording_cancel{false};
  std::atomic<bool> summary_cancel{false};

  // True when the flag was free and is now taken.
  bool take_busy() { return !busy.exchange(true); }
  void release_busy() { busy.store(false); }

  // Copies of the last states reported; change them with the setters below.
  RecordingState recording_state() const { return recording_state_.get(); }
  SummaryState summary_state() const { return summary_state_.get(); }

  // Runs a job's body on the job thread (a recording job or a summary job: `busy`
  // keeps them apart). The thread of the previous job is joined first. An error when
  // the thread cannot be created; the caller then still holds `busy`.
  base::Status start_job_thread(std::function<void()> body);
  // Waits for the running job's thread, if any (at exit, after the cancels).
  void join_job_thread();

  Recordings() = default;
  Recordings(const Recordings&) = delete;
  Recordings& operator=(const Recordings&) = delete;
  ~Recordings();

 private:
  friend void set_recording_state(const App& app, RecordingState state);
  friend void set_summary_state(const App& app, SummaryState state);
  Locked<RecordingState> recording_state_;
  Locked<SummaryState> summary_state_;
  // The ready state of `transcript`, which a failed or cancelled state carries as kept.
  Locked<std::optional<recording::Ready>> transcript_ready_;
  std::mutex job_thread_mutex_;
  std::jthread job_thread_;
};

// Stores the state, then emits it as the event "grabacion" ("resumen") to every window.
// A ready state is remembered as the transcript's; a failed or cancelled one gets it as
// `kept` while a transcript is held. app.recordings must be set.
void set_recording_state(const App& app, RecordingState state);
void set_summary_state(const App& app, SummaryState state);

// The two states, the recording state first (each copied under its own lock).
std::pair<RecordingState, SummaryState> recording_status_pair(const App& app);
// The command recording_status: [recording state, summary state].
base::JsonValue recording_status_json(const App& app);

// 0 without a transcript or when no paragraph has a speaker, else 1 + the largest
// speaker number.
uint64_t count_recording_speakers(const App& app);
uint64_t count_speakers(const Transcript& paragraphs);

// The command cancel_recording: the running job stops at its next check; with no job
// running the flag waits for the next job, which clears it when it starts.
void cancel_recording(const App& app);

// "Error interno. Intente de nuevo; si se repite, escriba a <support>."
std::string internal_error_text();

enum class JobKind { kRecording, kSummary };

// Held by a job thread for its whole body. Run the body through run(): an exception
// that escapes it becomes the failed state with the internal-error text. When the
// guard goes it clears `busy`, after the last state was stored and sent.
class JobGuard {
 public:
  JobGuard(const App& app, JobKind kind) : app_(app), kind_(kind) {}
  JobGuard(const JobGuard&) = delete;
  JobGuard& operator=(const JobGuard&) = delete;
  ~JobGuard();

  template <class Body>
  void run(Body&& body) noexcept {
    try {
      body();
    } catch (...) {
      fail_internal();
    }
  }

 private:
  void fail_internal() noexcept;

  const App& app_;
  JobKind kind_;
};

}  // namespace talmora::desktop
