/*
 * Runs one summary at a time on a thread of its own: it obtains the component's folder, starts a
 * local server process from it, has the summary built through that server and then checks the
 * facts against the transcript. The host holds the shared state: the busy flag, the cancel flag,
 * the slot with the server process and the state on show. Starting claims the busy flag and the
 * job's thread gives it back at its end. A cancel sets its flag and stops the process found in the
 * slot.
 */
#include "talmora/desktop/resumen/summary_job.hpp"

#include <exception>
#include <system_error>
#include <utility>

#include "talmora/desktop/componentes/component_install.hpp"
#include "talmora/desktop/componentes/componentes.hpp"
#include "talmora/desktop/settings/settings.hpp"
#include "talmora/resumen/lib/fact_check.hpp"
#include "talmora/resumen/lib/summary_builder.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace talmora::desktop {
namespace {

// Ends a cancelled run early; the text is not shown, since the job's thread looks at the cancel
// flag before it uses an error's message.
constexpr std::string_view kCancelled = "cancelled";

// "a\n\nb" gives "a" and "b": the first cut is at 1 and the search goes on at 3. A third LF in a
// row stays at the head of the next part, and an empty text gives one empty part.
std::vector<std::string> split_paragraphs(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  for (;;) {
    std::size_t at = text.find("\n\n", pos);
    parts.emplace_back(text.substr(pos, at == std::string_view::npos ? at : at - pos));
    if (at == std::string_view::npos) return parts;
    pos = at + 2;
  }
}

std::string internal_error_reason(const App& app) {
  std::string email = app.components ? app.components->service().support_email
                                     : default_component_service().support_email;
  return "Error interno. Intente de nuevo; si se repite, escriba a " + email + ".";
}

}  // namespace

// Half the processors but at least one: 8 give 4, and 1 gives 1 although the division yields 0. An
// unknown count gives 4.
unsigned summary_thread_count(std::optional<unsigned> processors) {
  if (!processors || *processors == 0) return 4;
  return std::max(1u, *processors / 2);
}

std::string_view summary_step_label(std::string_view step) {
  if (step == "hechos") return "Leyendo la transcripción";
  if (step == "esencial") return "Escribiendo lo esencial";
  return "Escribiendo el resumen";
}

SummaryJob::SummaryJob(const App& app, SummaryHost& host, SummaryJobOptions options)
    : app_(app), host_(host), options_(std::move(options)) {
  // Only options left unset get a default. This one captures `this`, so the job must stay at its
  // address.
  if (!options_.component_folder) {
    options_.component_folder = [this](std::stop_token stop) {
      return ensure_component(app_, kSummaryComponent, stop);
    };
  }
  if (!options_.processors) {
    options_.processors = []() -> std::optional<unsigned> {
      const unsigned n = std::thread::hardware_concurrency();
      if (n == 0) return std::nullopt;
      return n;
    };
  }
  if (!options_.spawn) {
    options_.spawn = [](std::function<void(std::stop_token)> body) {
      return std::jthread(std::move(body));
    };
  }
  if (!options_.server.clock) options_.server.clock = app.clock;
}

// The cancel comes first, so that a request under way fails and the join below need not wait for
// its answer.
SummaryJob::~SummaryJob() {
  cancel_summary_and_stop_server();
  std::lock_guard lock(thread_lock_);
  thread_ = std::jthread();  // asks the thread to stop and joins it
}

std::optional<std::string> SummaryJob::start_summary_job(const std::vector<std::string>& names) {
  // The exchange tests and claims in one step, so of two callers at once only one goes on. Each
  // failure below must clear the flag again, or no later job could start.
  if (host_.busy().exchange(true)) return "Espere a que termine el proceso en curso.";
  auto text = host_.render_transcript(names);
  if (!text) {
    host_.busy().store(false);
    return text.error().message;
  }
  // Clears what an earlier cancel left behind, before the new thread can read it.
  host_.summary_cancel().store(false);

  std::lock_guard lock(thread_lock_);
  // `busy` was clear, so an earlier job's body has ended: this join is short.
  thread_ = std::jthread();
  try {
    thread_ = options_.spawn(
        [this, text = std::move(*text)](std::stop_token stop) { summary_job_thread(text, stop); });
  } catch (const std::exception& e) {
    // The body will not run, so nothing else would clear the flag.
    host_.busy().store(false);
    return std::string("No se pudo iniciar el resumen: ") + e.what();
  }
  return std::nullopt;
}

void SummaryJob::cancel_summary_and_stop_server() {
  // The flag is set before the slot is read, while the job fills the slot before it reads the
  // flag. Whichever side is first, either this call finds the process or the job sees the cancel.
  host_.summary_cancel().store(true);
  std::shared_ptr<resumen::ServerProcess> process;
  {
    SummaryServerSlot& slot = host_.summary_server();
    std::lock_guard lock(slot.lock);
    // The copy keeps the process object alive while it is stopped outside the lock.
    process = slot.process;
  }
  if (process) resumen::stop_summary_server(process);
}

void SummaryJob::summary_job_thread(const std::string& text, std::stop_token stop) {
  // An unexpected failure becomes the failed state; `busy` is cleared last, after the
  // final state has been set, so a new job cannot start before it.
  try {
    auto outcome = summarize_recording(text, stop);
    {
      SummaryServerSlot& slot = host_.summary_server();
      std::lock_guard lock(slot.lock);
      slot.process.reset();
    }
    if (!outcome) {
      // A stopped server also surfaces as an error, so a cancelled run goes back to idle instead
      // of showing a failure.
      if (host_.summary_cancel().load()) {
        host_.set_summary_state(summary::Idle{});
      } else {
        host_.set_summary_state(summary::Failed{outcome.error().message});
      }
    } else if (host_.store_summary_unless_cancelled(std::move(outcome->text))) {
      host_.set_summary_state(summary::Ready{std::move(outcome->unsupported)});
    } else {
      host_.set_summary_state(summary::Idle{});
    }
  } catch (...) {
    // An exception leaving the thread's function would end the program, and `busy` would not be
    // cleared.
    try {
      host_.set_summary_state(summary::Failed{internal_error_reason(app_)});
    } catch (...) {
    }
  }
  host_.busy().store(false);
}

base::Result<SummaryJob::Summary> SummaryJob::summarize_recording(const std::string& text,
                                                                  std::stop_token stop) {
  host_.set_summary_state(summary::Downloading{});
  auto folder = options_.component_folder(stop);
  if (!folder) return folder.error();
  if (host_.summary_cancel().load()) return base::error(std::string(kCancelled));

  host_.set_summary_state(summary::Starting{});
  const unsigned threads = summary_thread_count(options_.processors());
  // A copy, so that this run's stop token does not stay in the stored options.
  resumen::SummaryServerOptions server_options = options_.server;
  server_options.stop = stop;
  auto server =
      resumen::start_summary_server(*folder / kSummaryServerProgram, *folder / kSummaryModelFile,
                                    threads, std::move(server_options));
  if (!server) return server.error();
  std::optional<resumen::SummaryServer> running(std::move(*server));
  {
    SummaryServerSlot& slot = host_.summary_server();
    std::lock_guard lock(slot.lock);
    slot.process = running->process();
  }
  // From here a cancel stops the process, which fails the request under way.
  if (host_.summary_cancel().load()) return base::error(std::string(kCancelled));

  const bool is_law = load_settings(app_).specialty == Specialty::kLaw;
  auto summary =
      resumen::build_summary(*running, is_law, split_paragraphs(text),
                             [this](std::string_view step, std::size_t done, std::size_t total) {
                               report_summary_step(step, done, total);
                             });
  running.reset();  // the server is stopped before the check
  if (!summary) return summary.error();

  const text::TermIndex index = text::build_term_index();
  auto unsupported = resumen::find_unsupported_facts(*summary, text, index);
  return Summary{std::move(*summary), std::move(unsupported)};
}

void SummaryJob::report_summary_step(std::string_view step, std::size_t done, std::size_t total) {
  host_.set_summary_state(summary::Working{std::string(summary_step_label(step)), done, total});
}

}  // namespace talmora::desktop
