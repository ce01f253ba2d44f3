#include "talmora/desktop/resumen/summary_job.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "../componentes/component_fixture.hpp"
#include "talmora/base/json.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ComponentTest;
using ::testing::ElementsAre;
using ::testing::StartsWith;

const fs::path kStandin = TALMORA_SUMMARY_STANDIN;

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 30s) {
  // The steady clock keeps the limit right even if the system time is changed meanwhile.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(2ms);
  }
  // One last look, for a condition that came true during the final sleep.
  return pred();
}

// The recordings state as far as the job uses it.
class FakeRecordings final : public SummaryHost {
 public:
  std::atomic<bool>& busy() override { return busy_; }
  std::atomic<bool>& summary_cancel() override { return cancel_; }
  SummaryServerSlot& summary_server() override { return slot_; }
  void set_summary_state(const SummaryState& state) override {
    std::lock_guard lock(mutex_);
    // Stored as text at once, so tests can compare whole sequences of states literally.
    states_.push_back(base::write_json_compact(summary_state_json(state)));
  }
  base::Result<std::string> render_transcript(const std::vector<std::string>& names) override {
    std::lock_guard lock(mutex_);
    // Noted before the transcript check, so the names are kept even when the call fails.
    names_ = names;
    if (!transcript_) return base::error("Todavía no hay una transcripción.");
    return *transcript_;
  }
  bool store_summary_unless_cancelled(std::string summary) override {
    std::lock_guard lock(mutex_);
    // A cancel raised by now discards the new text and leaves the earlier summary in place.
    if (cancel_.load()) return false;
    summary_ = std::move(summary);
    return true;
  }

  std::vector<std::string> states() const {
    std::lock_guard lock(mutex_);
    return states_;
  }
  std::string last_state() const {
    std::lock_guard lock(mutex_);
    // Empty until the first state arrives, so a test can poll from the moment it starts a job.
    return states_.empty() ? "" : states_.back();
  }
  std::optional<std::string> summary() const {
    std::lock_guard lock(mutex_);
    return summary_;
  }
  // Uses the slot's own lock, not mutex_. The returned shared pointer keeps the process object
  // alive after the job has emptied the slot.
  std::shared_ptr<resumen::ServerProcess> running_server() {
    std::lock_guard lock(slot_.lock);
    return slot_.process;
  }

  // Tests touch these three fields directly and without the lock, so they may do so only while no
  // job is running.
  std::optional<std::string> transcript_;
  std::optional<std::string> summary_;
  std::vector<std::string> names_;

 private:
  mutable std::mutex mutex_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> cancel_{false};
  SummaryServerSlot slot_;
  std::vector<std::string> states_;
};

// Names 500 mg and "un mes", so the figures 850 and 2 in a scripted answer have no support here.
const char kTranscript[] =
    "[00:00:05] Hablante 1: Tomará metformina de 500 mg con el desayuno.\n\n"
    "[00:00:40] Dra. Ruiz: Control en un mes.";

class SummaryJobTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    recordings_.transcript_ = kTranscript;
    // A fixed count makes the server's thread argument the same on every machine.
    options_.processors = [] { return std::optional<unsigned>(8); };
    options_.server.clock = &base::system_clock();
  }

  // The stand-in's script, written as the model file.
  std::string script(const std::string& answers) const {
    // The path is quoted as JSON, but the answers go in as they are and must already be a JSON
    // array.
    return "{\"log\":" + base::json_quote((root_ / "standin.log").string()) +
           ",\"answers\":" + answers + "}";
  }
  // A ready component folder holding the stand-in as the server program.
  fs::path component_folder(const std::string& answers) {
    fs::path folder = root_ / "resumen";
    fs::create_directories(folder);
    // Overwriting allows a test to call this again for its next case, with a new script in the
    // same folder.
    fs::copy_file(kStandin, folder / kSummaryServerProgram, fs::copy_options::overwrite_existing);
    put(folder / kSummaryModelFile, script(answers));
    // Captures the folder by value, because the callback outlives this function.
    options_.component_folder = [folder](std::stop_token) -> base::Result<fs::path> {
      return folder;
    };
    return folder;
  }
  // An idle host passes at once, so this says something only after a start that returned nothing.
  bool ended() {
    return eventually([&] { return !recordings_.busy().load(); });
  }

  FakeRecordings recordings_;
  SummaryJobOptions options_;
};

TEST_F(SummaryJobTest, MissingComponentIsDownloadedThenTheSummaryIsWrittenAndChecked) {
  std::ifstream program(kStandin, std::ios::binary);
  std::string program_bytes((std::istreambuf_iterator<char>(program)), {});
  serve_list({{"resumen",
               "1",
               {{"llama-server", program_bytes, {}, {}, true},
                {"modelo.gguf",
                 script(R"([{"content":"[00:00:05]\n- Metformina 850 mg\n- Control en 2 meses"},)"
                        R"({"content":"1"}])"),
                 {},
                 {}}}}});
  SummaryJob job(app_, recordings_, options_);
  ASSERT_EQ(job.start_summary_job({"Dra. Ruiz"}), std::nullopt);
  ASSERT_TRUE(ended());

  EXPECT_THAT(recordings_.names_, ElementsAre("Dra. Ruiz"));
  // Each of the two steps reports 0 of 1 and then 1 of 1. The unsupported figures are not in the
  // order of the text, where 850 comes before 2.
  EXPECT_THAT(
      recordings_.states(),
      ElementsAre(R"({"kind":"downloading"})", R"({"kind":"starting"})",
                  R"({"kind":"working","step":"Leyendo la transcripción","done":0,"total":1})",
                  R"({"kind":"working","step":"Leyendo la transcripción","done":1,"total":1})",
                  R"({"kind":"working","step":"Escribiendo lo esencial","done":0,"total":1})",
                  R"({"kind":"working","step":"Escribiendo lo esencial","done":1,"total":1})",
                  R"({"kind":"ready","unsupported":["2","850"]})"));
  // In the upper section each bullet carries the time that stood above it as a heading in the
  // model's answer.
  EXPECT_EQ(recordings_.summary(),
            "## Lo esencial\n* [00:00:05] Metformina 850 mg\n* [00:00:05] Control en 2 meses\n\n"
            "## Desarrollo, en orden\n[00:00:05]\n- Metformina 850 mg\n- Control en 2 meses");
  // The first 24 characters end just inside the second key, so the progress figures that follow do
  // not matter.
  EXPECT_EQ(sink_.component_events("resumen").front().substr(0, 24), R"({"kind":"downloading","d)");
  EXPECT_EQ(sink_.component_events("resumen").back(), R"({"kind":"ready"})");
  EXPECT_EQ(recordings_.running_server(), nullptr);

  // The server ran with half the processors.
  auto log = get(root_ / "standin.log");
  ASSERT_TRUE(log);
  // Half of the 8 processors. Searching for option and value together avoids matching a 4 that
  // belongs to another argument.
  EXPECT_NE(log->find(R"("-t","4")"), std::string::npos);
}

TEST_F(SummaryJobTest, RefusedStartsChangeNothing) {
  component_folder(R"([{"content":"x"}])");
  SummaryJob job(app_, recordings_, options_);

  recordings_.busy().store(true);
  EXPECT_EQ(job.start_summary_job({}), "Espere a que termine el proceso en curso.");
  // The flag belongs to the process already running, so a refused start must leave it raised.
  EXPECT_TRUE(recordings_.busy().load());
  recordings_.busy().store(false);

  recordings_.transcript_.reset();
  EXPECT_EQ(job.start_summary_job({}), "Todavía no hay una transcripción.");
  // Here the start itself would own the flag, so a refusal has to leave it lowered or later starts
  // would be blocked.
  EXPECT_FALSE(recordings_.busy().load());

  recordings_.transcript_ = kTranscript;
  // Throws what the jthread constructor throws when the system has no thread to give.
  options_.spawn = [](std::function<void(std::stop_token)>) -> std::jthread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  // A second job is built so that it gets the changed options.
  SummaryJob no_threads(app_, recordings_, options_);
  auto refused = no_threads.start_summary_job({});
  ASSERT_TRUE(refused);
  EXPECT_THAT(*refused, StartsWith("No se pudo iniciar el resumen: "));
  EXPECT_FALSE(recordings_.busy().load());
  // Covers all three refusals: none of them may publish a state.
  EXPECT_TRUE(recordings_.states().empty());
}

TEST_F(SummaryJobTest, FailuresEndInFailedWithTheirReason) {
  struct Case {
    const char* name;
    std::string answers;
    std::string reason_start;
  };
  const Case cases[] = {
      {"server dies", R"([{"die":true}])", "El modelo de resumen no respondió: "},
      {"garbage", R"([{"raw":"no es json"}])", "Respuesta inválida del modelo: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    component_folder(c.answers);
    SummaryJob job(app_, recordings_, options_);
    ASSERT_EQ(job.start_summary_job({}), std::nullopt);
    ASSERT_TRUE(ended());
    // Only the beginning is compared, because the detail after it comes from the failure
    // underneath.
    EXPECT_THAT(recordings_.last_state(),
                StartsWith(R"({"kind":"failed","reason":")" + c.reason_start));
  }

  // The component cannot be had: no server is started.
  fs::remove(root_ / "standin.log");
  options_.component_folder = [](std::stop_token) -> base::Result<fs::path> {
    return base::error("No está disponible para descargar.");
  };
  SummaryJob job(app_, recordings_, options_);
  ASSERT_EQ(job.start_summary_job({}), std::nullopt);
  ASSERT_TRUE(ended());
  EXPECT_EQ(recordings_.states().back(),
            R"({"kind":"failed","reason":"No está disponible para descargar."})");
  // States pile up across the cases above, so this counts from the end. "downloading" directly
  // before "failed" shows that the job did not reach "starting".
  EXPECT_EQ(recordings_.states()[recordings_.states().size() - 2], R"({"kind":"downloading"})");
  EXPECT_FALSE(fs::exists(root_ / "standin.log"));

  // An unexpected failure inside the job.
  options_.component_folder = [](std::stop_token) -> base::Result<fs::path> {
    // An exception that left the thread's function would end the whole program. The job must turn
    // it into a failed state, whose fixed text does not reveal "boom".
    throw std::runtime_error("boom");
  };
  SummaryJob throwing(app_, recordings_, options_);
  ASSERT_EQ(throwing.start_summary_job({}), std::nullopt);
  ASSERT_TRUE(ended());
  EXPECT_EQ(recordings_.last_state(),
            R"({"kind":"failed","reason":"Error interno. Intente de nuevo; si se repite, )"
            R"(escriba a soporte@norquill.example."})");
}

TEST_F(SummaryJobTest, CancelWhileWorkingStopsTheServerAndEndsIdle) {
  recordings_.summary_ = "resumen anterior";
  // The answer takes 60 s, longer than the 30 s that ended() waits, so the test passes only if the
  // cancel cuts the request short.
  component_folder(R"([{"content":"x","delay_ms":60000}])");
  SummaryJob job(app_, recordings_, options_);

  // A cancel with no job running only sets the flag, which the next start clears.
  job.cancel_summary_and_stop_server();
  EXPECT_TRUE(recordings_.summary_cancel().load());
  ASSERT_EQ(job.start_summary_job({}), std::nullopt);
  EXPECT_FALSE(recordings_.summary_cancel().load());

  ASSERT_TRUE(
      eventually([&] { return recordings_.last_state().starts_with(R"({"kind":"working")"); }));
  // Held from here on, so that the child can still be examined once the job has let go of it.
  auto server = recordings_.running_server();
  ASSERT_NE(server, nullptr);
  job.cancel_summary_and_stop_server();
  ASSERT_TRUE(ended());
  EXPECT_EQ(recordings_.last_state(), R"({"kind":"idle"})");
  // The text from before the job is still there, since a cancelled run stores nothing.
  EXPECT_EQ(recordings_.summary(), "resumen anterior");
  std::lock_guard lock(server->lock);
  auto exit = server->child.try_wait();
  // A value from try_wait means the child has ended, not merely been told to.
  EXPECT_TRUE(exit.ok() && exit->has_value());
}

TEST_F(SummaryJobTest, ProgramEndDuringAJobJoinsItQuickly) {
  component_folder(R"([{"content":"x","delay_ms":60000}])");
  const auto begun = std::chrono::steady_clock::now();
  {
    SummaryJob job(app_, recordings_, options_);
    ASSERT_EQ(job.start_summary_job({}), std::nullopt);
    // Waits for the server so that the job is destroyed in the middle of its work and not before
    // it began.
    ASSERT_TRUE(eventually([&] { return recordings_.running_server() != nullptr; }));
  }
  // Leaving the block destroys the job, which must stop the 60 s answer and join its thread
  // instead of waiting it out.
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 30s);
  EXPECT_FALSE(recordings_.busy().load());
}

// Half the processors, rounded down but at least one: 7 gives 3 and 1 gives 1, while an unknown
// count gives 4. A step name without its own label gets the general wording.
TEST(SummaryJob, ThreadCountAndStepLabels) {
  EXPECT_EQ(summary_thread_count(1), 1u);
  EXPECT_EQ(summary_thread_count(7), 3u);
  EXPECT_EQ(summary_thread_count(8), 4u);
  EXPECT_EQ(summary_thread_count(std::nullopt), 4u);
  EXPECT_EQ(summary_step_label("hechos"), "Leyendo la transcripción");
  EXPECT_EQ(summary_step_label("esencial"), "Escribiendo lo esencial");
  EXPECT_EQ(summary_step_label("otro"), "Escribiendo el resumen");
}

}  // namespace
}  // namespace talmora::desktop
