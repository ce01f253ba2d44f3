#pragma once
// The summary job: on request, writes a summary of the last transcript with the local
// model server of the "resumen" component (downloaded first when missing), checks its
// numbers and drug names against the transcript, and keeps it. Its progress goes out
// as SummaryState values ("resumen" events). At most one recording or summary job runs
// at a time: both take the recordings' `busy` flag.
//
// Threads: start and cancel are called from the shell (commands, exit); the job runs
// on one thread owned by SummaryJob and joined when the next job starts or the
// SummaryJob goes. The server is stopped from the cancelling thread through the
// shared process handle in the host's server slot.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "talmora/base/result.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/grabacion/job_states.hpp"
#include "talmora/resumen/server/summary_server.hpp"

namespace talmora::desktop {

// The running server's process while a job holds it, for a cancel from another thread.
struct SummaryServerSlot {
  std::mutex lock;
  std::shared_ptr<resumen::ServerProcess> process;
};

// What the job uses of the recordings state.
class SummaryHost {
 public:
  virtual ~SummaryHost() = default;
  // Set while a recording or summary job runs.
  virtual std::atomic<bool>& busy() = 0;
  virtual std::atomic<bool>& summary_cancel() = 0;
  virtual SummaryServerSlot& summary_server() = 0;
  // Stores the state, then emits "resumen".
  virtual void set_summary_state(const SummaryState& state) = 0;
  // The last transcript with time stamps and the speakers' given names, paragraphs
  // separated by a blank line; or the error text ("Todavía no hay una transcripción.").
  virtual base::Result<std::string> render_transcript(const std::vector<std::string>& names) = 0;
  // Under the summary text's lock: replaces the kept summary unless summary_cancel is
  // set; true when it was stored.
  virtual bool store_summary_unless_cancelled(std::string summary) = 0;
};

// Seams for tests; the defaults are the program's own.
struct SummaryJobOptions {
  // The "resumen" component's folder (ensure_component by default).
  std::function<base::Result<std::filesystem::path>(std::stop_token)> component_folder;
  // Logical processors available, when known.
  std::function<std::optional<unsigned>()> processors;
  // Starts the job thread; may throw std::system_error like std::jthread.
  std::function<std::jthread(std::function<void(std::stop_token)>)> spawn;
  resumen::SummaryServerOptions server;
};

// The server program inside the component folder.
inline constexpr char kSummaryServerProgram[] = "llama-server";
inline constexpr char kSummaryModelFile[] = "modelo.gguf";

// Half the processors, at least 1; 4 when unknown.
unsigned summary_thread_count(std::optional<unsigned> processors);

// The label shown in `working` for a builder step ("hechos", "esencial", other).
std::string_view summary_step_label(std::string_view step);

class SummaryJob {
 public:
  // The App and the host must outlive the SummaryJob.
  SummaryJob(const App& app, SummaryHost& host, SummaryJobOptions options = {});
  // Cancels a running job (stopping its server) and joins its thread.
  ~SummaryJob();
  SummaryJob(const SummaryJob&) = delete;
  SummaryJob& operator=(const SummaryJob&) = delete;

  // The command start_summary: takes `busy`, renders the transcript with the speakers'
  // names and starts the job thread. Nothing, or the error text to show:
  // "Espere a que termine el proceso en curso." while another job runs, the render's
  // error, or a thread that could not be started (busy is cleared again).
  std::optional<std::string> start_summary_job(const std::vector<std::string>& names);

  // The command cancel_summary and the exit: sets summary_cancel and stops a running
  // server. The job then ends in `idle`. Never fails.
  void cancel_summary_and_stop_server();

 private:
  void summary_job_thread(const std::string& text, std::stop_token stop);
  // The summary and its unsupported facts, or an error text ("cancelled" when asked to).
  struct Summary {
    std::string text;
    std::vector<std::string> unsupported;
  };
  base::Result<Summary> summarize_recording(const std::string& text, std::stop_token stop);
  void report_summary_step(std::string_view step, std::size_t done, std::size_t total);

  const App& app_;
  SummaryHost& host_;
  SummaryJobOptions options_;
  std::mutex thread_lock_;
  std::jthread thread_;
};

}  // namespace talmora::desktop
