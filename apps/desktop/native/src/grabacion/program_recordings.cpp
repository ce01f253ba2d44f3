/*
 * Owns the recording and summary state and connects the program's commands to it. Recording
 * commands go to free functions that reach the state through app_.recordings, while the summary
 * job works through the SummaryHost methods, which expose the same busy flag, cancel flag and
 * texts. The App is held by reference and must outlive this object.
 */
#include "talmora/desktop/grabacion/program_recordings.hpp"

#include "talmora/desktop/grabacion/recording_job.hpp"
#include "talmora/desktop/grabacion/recordings.hpp"
#include "talmora/desktop/grabacion/transcript_text.hpp"
#include "talmora/desktop/resumen/summary_job.hpp"

namespace talmora::desktop {
namespace {

using commands::Answer;
using commands::RenderRequest;

// Any "which" other than "resumen" renders the transcript.
constexpr char kTranscript[] = "transcripcion";

class ProgramRecordings final : public commands::RecordingCommands, public SummaryHost {
 public:
  explicit ProgramRecordings(App& app) : app_(app) {
    // Published before the summary job is built, because that job receives the App and this host.
    app_.recordings = &recordings_;
    summary_ = std::make_unique<SummaryJob>(app_, *this);
  }

  ~ProgramRecordings() override {
    // The order matters. The flag comes first so that a running job ends at its next check and the
    // join is short. The pointer is cleared last, because the job thread reads app.recordings
    // until it ends.
    recordings_.recording_cancel.store(true);
    summary_.reset();
    recordings_.join_job_thread();
    app_.recordings = nullptr;
  }

  ProgramRecordings(const ProgramRecordings&) = delete;
  ProgramRecordings& operator=(const ProgramRecordings&) = delete;

  Answer begin_recording_job(const std::string& path, bool speakers,
                             std::optional<uint32_t> count) override {
    auto started = desktop::begin_recording_job(app_, path, speakers, count);
    if (!started.ok()) return started.error();
    // Null only means that the job started; its outcome arrives later through the recording state.
    return base::JsonValue(nullptr);
  }
  void cancel_recording() override { desktop::cancel_recording(app_); }
  base::JsonValue recording_status_pair() override { return recording_status_json(app_); }
  uint64_t count_recording_speakers() override { return desktop::count_recording_speakers(app_); }
  base::Result<std::string> get_recording_text(const RenderRequest& request) override {
    return render_recording_text(app_, request.which, request.names, request.times);
  }
  base::Status save_recording_text(const std::string& path, const RenderRequest& request) override {
    return desktop::save_recording_text(app_, path, request.which, request.names, request.times);
  }
  base::Status write_recording_to_document(const RenderRequest& request) override {
    return desktop::write_recording_to_document(app_, request.which, request.names, request.times);
  }
  base::Status start_summary_job(const std::vector<std::string>& names) override {
    // A returned value is the text of a refusal, so an empty one means the job was accepted.
    if (auto refused = summary_->start_summary_job(names)) return base::error(*refused);
    return {};
  }
  void cancel_summary_and_stop_server() override { summary_->cancel_summary_and_stop_server(); }

  std::atomic<bool>& busy() override { return recordings_.busy; }
  std::atomic<bool>& summary_cancel() override { return recordings_.summary_cancel; }
  SummaryServerSlot& summary_server() override { return server_; }
  void set_summary_state(const SummaryState& state) override {
    desktop::set_summary_state(app_, state);
  }
  base::Result<std::string> render_transcript(const std::vector<std::string>& names) override {
    return render_recording_text(app_, kTranscript, names, true);
  }
  bool store_summary_unless_cancelled(std::string summary) override {
    return recordings_.summary_text.update([&](std::optional<std::string>& kept) {
      // Tested inside the update and not before it, so a cancellation that arrives while waiting
      // to update still leaves the earlier summary in place.
      if (recordings_.summary_cancel.load()) return false;
      kept = std::move(summary);
      return true;
    });
  }

 private:
  App& app_;
  Recordings recordings_;
  SummaryServerSlot server_;
  // Declared last so that it is destroyed before the state and the server slot it uses through
  // this host.
  std::unique_ptr<SummaryJob> summary_;
};

}  // namespace

std::unique_ptr<commands::RecordingCommands> make_program_recordings(App& app) {
  return std::make_unique<ProgramRecordings>(app);
}

}  // namespace talmora::desktop
