/*
 * Runs the desktop program inside the test process on a simulated shell, audio host and dictation
 * backends, and drives it as a page, the tray or the desktop would. A test takes the factories
 * from the fixture, swaps some if it needs to, builds a Program from them and calls start(); only
 * then can the simulated shell be reached to send commands, close windows or drop files. Results
 * that come later from other threads are polled for with a limit, while command answers are
 * checked directly. The fixture's tests end the program and expect wait() to return 0. The page
 * and its security policy are checked from the program context alone, with no program started.
 */
#include "talmora/desktop/shell/program.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>

#include "../actualizacion/update_server.hpp"
#include "../dictation/dictation_fixture.hpp"
#include "../dictation/sim_dictation_backends.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/commands/app_command_bodies.hpp"
#include "talmora/desktop/commands/dispatcher.hpp"
#include "talmora/desktop/dictation/dictation_event.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/dictation/dictation_session.hpp"
#include "talmora/desktop/shell/tray.hpp"
#include "talmora/platform/sim/sim_audio_host.hpp"
#include "talmora/platform/sim/sim_shell.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using platform::sim::SimShell;

// Gives each test its own folder under the system's temporary directory, so settings and data
// written by one test are not read by another or taken from the user's real folders.
class ProgramTest : public ::testing::Test {
 protected:
  // The running test's name makes the folder unique within this suite, but two runs of the same
  // test at once on one machine would share it and delete each other's files.
  ProgramTest() {
    root_ = fs::temp_directory_path() /
            ("norquill-program-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an earlier run may have left if it ended before the destructor ran.
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    // Written here because the file has to exist before a test body builds its Program; the
    // temporary stream closes, and so flushes, at the end of this statement.
    std::ofstream(root_ / "data" / "settings.json") << R"({"advancedSpelling": false})";
    test_support::reset_dictation_flags();  // a pause chosen in an earlier test
  }
  ~ProgramTest() override { fs::remove_all(root_); }

  // Returns a fresh set on each call, so a test can replace a factory or the clock before moving
  // it into Program without touching other tests.
  ProgramParts parts() {
    ProgramParts parts;
    parts.make_shell =
        [](platform::ShellOptions options) -> base::Result<std::unique_ptr<platform::Shell>> {
      // The first rectangle is 800 high and the second only 680; the height expected of the main
      // window is worked out from the 680.
      platform::MonitorInfo monitor{{0, 0, 1280, 800}, {0, 0, 1280, 680}, 1.0, true};
      return std::unique_ptr<platform::Shell>(
          std::make_unique<SimShell>(std::move(options), std::vector{monitor}));
    };
    parts.make_audio_host = [] { return std::make_unique<platform::sim::SimAudioHost>(); };
    parts.make_dictation_backends = test_support::sim_dictation_backends;
    // The first two paths share the folder that holds settings.json; the third is not created by
    // the fixture.
    parts.paths = {root_ / "data", root_ / "data", root_ / "config"};
    // Keeps background work out of tests that don't need it; the update test turns it back on,
    // since its checker has to run.
    parts.start_background_work = false;
    return parts;
  }

  // The cast is to a reference, so a shell of another type throws std::bad_cast instead of giving
  // null. The result belongs to the program and must not be used after it is gone.
  static SimShell& sim(Program& program) { return dynamic_cast<SimShell&>(program.shell()); }

  // The controller builds the speller, the clinical terms and the voice detector first.
  static bool engine_ready(Program& program) {
    // 6000 rounds of 10 ms give about a minute before the wait counts as failed; a ready engine
    // ends it at once.
    for (int i = 0; i < 6000; ++i) {
      if (std::holds_alternative<ev::EngineReady>(program.app().engine_status->current())) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  fs::path root_;
};

TEST_F(ProgramTest, SetUpShowsMainFittedAndBuildsTheOverlaysAndTheTray) {
  Program program(parts());
  ASSERT_TRUE(program.start(program_context()).ok());
  SimShell& shell = sim(program);

  auto main = shell.window_state("main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->title, "Norquill");
  EXPECT_TRUE(main->visible);
  EXPECT_TRUE(main->focused);
  // The height is 680 - 30 - 16 = 634, so the window has been made to fit the 680 rather than the
  // monitor's full 800.
  EXPECT_EQ(main->inner, (platform::PhysicalSize{1100, 680 - 30 - 16}));
  EXPECT_GE(main->position.y, 0);
  for (const char* label : {"bubble", "review"}) {
    SCOPED_TRACE(label);
    auto overlay = shell.window_state(label);
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->visible);
    EXPECT_FALSE(overlay->options.focusable);
    EXPECT_TRUE(overlay->ignores_cursor);
  }
  ASSERT_NE(shell.tray(), nullptr);
  ASSERT_TRUE(engine_ready(program));
  // The tray follows the engine status from the controller's thread, just after it.
  for (int i = 0; i < 500 && shell.tray()->tooltip() != "Norquill: listo (Ctrl + Windows)"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The loop above ends either on a match or after about 5 s, so this check is what fails the
  // test, and it prints the tooltip actually found.
  EXPECT_EQ(shell.tray()->tooltip(), "Norquill: listo (Ctrl + Windows)");
  EXPECT_EQ(base::write_json_compact(*shell.page_invoke("main", "engine_status")),
            base::write_json_compact(dictation_event_json(program.app().engine_status->current())));

  // Choosing the entry only starts the change; the tooltip is polled again because it may follow
  // from another thread.
  ASSERT_TRUE(shell.tray()->choose("pause"));
  for (int i = 0; i < 500 && shell.tray()->tooltip() != "Norquill: atajo en pausa"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(shell.tray()->tooltip(), "Norquill: atajo en pausa");

  ASSERT_TRUE(shell.tray()->choose("quit"));
  EXPECT_EQ(program.wait(), 0);
}

TEST_F(ProgramTest, ClosingMainHidesItWhileATrayHostShowsTheIcon) {
  Program program(parts());
  ASSERT_TRUE(program.start(program_context()).ok());
  SimShell& shell = sim(program);

  EXPECT_FALSE(shell.request_close("bubble")) << "other windows are left to the shell";
  EXPECT_TRUE(shell.request_close("main"));
  EXPECT_FALSE(shell.window_state("main")->visible);
  // Hiding the window must not have set an exit code; the program is still running and can be
  // brought back.
  EXPECT_FALSE(shell.exit_code());

  // A second start of the program brings the hidden window back and focuses it.
  program.on_second_instance();
  EXPECT_TRUE(shell.window_state("main")->visible);
  EXPECT_TRUE(shell.window_state("main")->focused);

  // With no tray host the icon could not be used to reopen a hidden window, so the same close
  // request now has to end the program with code 0.
  shell.set_tray_host(false);
  EXPECT_TRUE(shell.request_close("main"));
  EXPECT_EQ(shell.exit_code(), 0) << "without a host the close ends the program";
  EXPECT_EQ(program.wait(), 0);
}

TEST_F(ProgramTest, CommandsPassTheWindowRightsAndReachTheProgramsState) {
  Program program(parts());
  const ProgramContext context = program_context();
  ASSERT_TRUE(program.start(context).ok());
  SimShell& shell = sim(program);
  // One command sent from one window. When answer is set it must match the reply exactly as
  // compact JSON; otherwise the call must fail, and error_part is searched for within the message,
  // so it need not be the whole text.
  struct Case {
    std::string window, command;
    std::optional<std::string> answer;  // compact JSON, or none for an error
    std::string error_part;
  };
  const std::vector<Case> cases = {
      {"main", "app_info", R"({"name":"Norquill","version":")" + context.version + R"("})", ""},
      {"main", "dictation_paused", "false", ""},
      {"main", "voice_accept", std::nullopt, "La donación de voz no está disponible."},
      {"bubble", "install_update", std::nullopt, "no está permitido en la ventana bubble"},
      {"review", "get_dictionary", std::nullopt, "no está permitido en la ventana review"},
      {"main", "plugin:nada|hacer", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window + " " + c.command);
    auto answer = shell.page_invoke(c.window, c.command);
    if (c.answer) {
      // Asserted rather than expected, because the next line dereferences the answer.
      ASSERT_TRUE(answer.ok()) << answer.error().message;
      EXPECT_EQ(base::write_json_compact(*answer), *c.answer);
    } else {
      ASSERT_FALSE(answer.ok());
      EXPECT_NE(answer.error().message.find(c.error_part), std::string::npos)
          << answer.error().message;
    }
  }
  shell.quit(0);
  EXPECT_EQ(program.wait(), 0);
}

TEST(ProgramContextTest, ServesTheEmbeddedPageWithItsScriptHashInThePolicy) {
  const ProgramContext context = program_context();
  auto page = context.assets(context.main_window.page);
  ASSERT_TRUE(page.has_value());
  EXPECT_NE(page->find("<script"), std::string::npos);
  EXPECT_FALSE(context.assets("/no-existe.html").has_value());
  EXPECT_NE(context.content_security_policy.find("'sha256-"), std::string::npos)
      << context.content_security_policy;
}

TEST_F(ProgramTest, MicrophoneTestAnswersAtOnceAndReportsOnItsEvent) {
  Program program(parts());
  ASSERT_TRUE(program.start(program_context()).ok());
  SimShell& shell = sim(program);
  auto answer = shell.page_invoke("main", "test_microphone");
  ASSERT_TRUE(answer.ok());
  // The null answer only says the test was taken on; the outcome comes as a separate event,
  // awaited below.
  EXPECT_TRUE(answer->is_null());
  const std::string failed = R"({"kind":"failed","reason":"no microphone found"})";
  bool seen = false;
  // Each round scans the full list of sent events again, so one sent before the loop began is
  // found too. The limit is 500 rounds of 10 ms, about 5 s.
  for (int i = 0; i < 500 && !seen; ++i) {
    for (const auto& e : shell.sent_events())
      seen |= e.event == "mic-test" && e.payload_json == failed;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(seen);
  shell.quit(0);
  EXPECT_EQ(program.wait(), 0);
}

// Records what the commands and the exit ask of the recordings.
class FakeRecordings final : public commands::RecordingCommands {
 public:
  // Keeps a reference, not a copy: the vector must outlive the program, which still adds to it
  // while exiting.
  explicit FakeRecordings(std::vector<std::string>& calls) : calls_(calls) {}
  commands::Answer begin_recording_job(const std::string& path, bool,
                                       std::optional<uint32_t>) override {
    calls_.push_back("begin " + path);
    return base::JsonValue();
  }
  void cancel_recording() override { calls_.push_back("cancel_recording"); }
  base::JsonValue recording_status_pair() override {
    calls_.push_back("status");
    return *base::parse_json(R"([{"kind":"idle"},{"kind":"idle"}])");
  }
  // Not recorded in calls, so the command that uses it leaves no entry in the list the test
  // compares.
  uint64_t count_recording_speakers() override { return 2; }
  base::Result<std::string> get_recording_text(const commands::RenderRequest&) override {
    return std::string();
  }
  base::Status save_recording_text(const std::string&, const commands::RenderRequest&) override {
    return {};
  }
  base::Status write_recording_to_document(const commands::RenderRequest&) override { return {}; }
  base::Status start_summary_job(const std::vector<std::string>&) override { return {}; }
  void cancel_summary_and_stop_server() override { calls_.push_back("cancel_summary"); }

 private:
  std::vector<std::string>& calls_;
};

// Takes the parts by value and hands them back changed; the stored lambda refers to calls, so the
// caller must declare the vector before its Program.
ProgramParts with_fake_recordings(ProgramParts parts, std::vector<std::string>& calls) {
  parts.make_recordings = [&calls](App&) -> std::unique_ptr<commands::RecordingCommands> {
    return std::make_unique<FakeRecordings>(calls);
  };
  return parts;
}

TEST_F(ProgramTest, LastDictationAndRecordingsReachTheirStateAndTheExitCancelsTheSummary) {
  std::vector<std::string> calls;  // written on the window thread and at exit only
  Program program(with_fake_recordings(parts(), calls));
  ASSERT_TRUE(program.start(program_context()).ok());
  SimShell& shell = sim(program);

  EXPECT_TRUE(shell.page_invoke("main", "last_dictation")->is_null());
  set_last_dictation("Paciente con cefalea.");
  EXPECT_EQ(base::write_json_compact(*shell.page_invoke("main", "last_dictation")),
            R"("Paciente con cefalea.")");
  EXPECT_FALSE(shell.page_invoke("bubble", "last_dictation").ok());
  // The last dictation is set through a free function, not through this program, so it is reset
  // here to keep it from reaching a later test in the same process.
  reset_session_memory();

  EXPECT_EQ(base::write_json_compact(*shell.page_invoke("main", "recording_status")),
            R"([{"kind":"idle"},{"kind":"idle"}])");
  EXPECT_EQ(base::write_json_compact(*shell.page_invoke("main", "recording_speakers")), "2");
  shell.quit(0);
  EXPECT_EQ(program.wait(), 0);
  // Read after wait() has returned, when the exit has made its own entry: "status" came from the
  // page's command and "cancel_summary" from quitting.
  EXPECT_EQ(calls, (std::vector<std::string>{"status", "cancel_summary"}));
}

TEST_F(ProgramTest, AFileDroppedOnMainBecomesChosenBeforeThePageHearsOfIt) {
  std::vector<std::string> calls;  // written on the window thread and at exit only
  Program program(with_fake_recordings(parts(), calls));
  ASSERT_TRUE(program.start(program_context()).ok());
  SimShell& shell = sim(program);
  // The path is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
  const auto start = [&shell](const std::string& path) {
    return shell.page_invoke(
        "main", "start_recording",
        *base::parse_json(R"({"path":")" + path + R"(","speakers":false,"precise":false})"));
  };
  const auto drops = [&shell] {
    std::vector<std::string> out;
    for (const auto& e : shell.sent_events()) {
      if (e.event == "file-drop") out.push_back(*e.window + " " + e.payload_json);
    }
    return out;
  };

  const std::string not_chosen(commands::kPathNotChosenText);
  EXPECT_EQ(start("/tmp/Consulta 1.mp3").error().message, not_chosen);
  ASSERT_TRUE(shell.drag_files("main", platform::FileDropKind::enter, ""));
  ASSERT_TRUE(shell.drag_files("main", platform::FileDropKind::drop,
                               "https://example.com/otra.mp3\r\nfile:///tmp/Consulta%201.mp3\r\n"));
  EXPECT_FALSE(shell.drag_files("bubble", platform::FileDropKind::drop, "file:///tmp/x.mp3"));
  EXPECT_EQ(drops(),
            (std::vector<std::string>{R"(main {"kind":"enter","paths":[]})",
                                      R"(main {"kind":"drop","paths":["/tmp/Consulta 1.mp3"]})"}));
  auto started = start("/tmp/Consulta 1.mp3");
  EXPECT_TRUE(started.ok()) << started.error().message;
  // This file was dropped on the bubble, which refused it, so it did not become chosen; the https
  // address below was in main's drop but was filtered out.
  EXPECT_EQ(start("/tmp/x.mp3").error().message, not_chosen);
  EXPECT_EQ(start("https://example.com/otra.mp3").error().message, not_chosen);
  // Dropped to be read, never to be written over.
  EXPECT_EQ(shell
                .page_invoke("main", "save_recording",
                             *base::parse_json(R"({"path":"/tmp/Consulta 1.mp3","which":)"
                                               R"("transcript","names":[],"times":false})"))
                .error()
                .message,
            not_chosen);
  shell.quit(0);
  EXPECT_EQ(program.wait(), 0);
  // A single "begin" shows that the refused starts were stopped before they reached the
  // recordings.
  EXPECT_EQ(calls, (std::vector<std::string>{"begin /tmp/Consulta 1.mp3", "cancel_summary"}));
}

// The release is found by the program's own checker a minute after start (on the
// test's clock); the download then stalls after its first bytes and stays silent
// for less than its limit, so only the way out can end it.
TEST_F(ProgramTest, QuittingWhileAnUpdateDownloadStallsEndsTheProgramWithinFiveSeconds) {
  test_support::UpdateServer server;
  const std::string package(200'000, 'p');
  server.stall_package(package, 1000, package.size());
  server.answer_query(
      200, R"({"version":"99.0.0","url":")" + server.package_url() + R"(","signature":"x"})");
  // Set before the program is built and started, so that its update check goes to the local
  // server.
  ASSERT_EQ(::setenv("TALMORA_SERVICE_URL", server.api_base().c_str(), 1), 0);
  base::ManualClock clock;
  ProgramParts with_updates = parts();
  // Only a pointer is passed; the clock is declared before the program and so is destroyed after
  // it.
  with_updates.clock = &clock;
  with_updates.start_background_work = true;
  with_updates.make_install_hooks = [this](std::string version) {
    UpdateInstallHooks hooks = linux_install_hooks(std::move(version));
    // Points the installation at the test's own folder; the other hooks stay those of Linux.
    hooks.installation_folder = [this]() -> base::Result<fs::path> { return root_; };
    return hooks;
  };
  Program program(std::move(with_updates));
  ASSERT_TRUE(program.start(program_context()).ok());
  SimShell& shell = sim(program);
  const auto announced = [&shell] {
    for (const auto& e : shell.sent_events()) {
      if (e.event == "update" && e.payload_json.find("available") != std::string::npos) return true;
    }
    return false;
  };
  // Each round moves the test's clock on by 60 s but really waits 10 ms, so the check due after a
  // minute comes quickly. Advancing repeatedly also covers a checker that begins waiting only
  // after the first step.
  for (int i = 0; i < 500 && !announced(); ++i) {
    clock.advance(std::chrono::seconds(60));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(announced());

  std::optional<base::Result<base::JsonValue>> answer;
  // install_update does not answer while the download is stalled, so it runs on its own thread and
  // leaves this one free to quit. The answer is read only after join().
  std::jthread page([&] { answer = shell.page_invoke("main", "install_update"); });
  // Without this wait the quit could come before the download had begun, and the test would not
  // cover the stalled case.
  ASSERT_TRUE(server.wait_for_stall());
  // Measured in real time, as the manual clock stands still unless the test advances it.
  const auto quitting = std::chrono::steady_clock::now();
  shell.quit(0);
  EXPECT_EQ(program.wait(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - quitting, std::chrono::seconds(5));
  page.join();
  ASSERT_TRUE(answer);
  // The page's pending call must come back with an error when the program quits, not hang or
  // report success.
  EXPECT_FALSE(answer->ok());
  ::unsetenv("TALMORA_SERVICE_URL");
}

TEST_F(ProgramTest, WithoutADesktopToDictateIntoTheEngineFailsAndTheTraySaysSo) {
  ProgramParts no_desktop = parts();
  no_desktop.make_dictation_backends = [] {
    DictationBackends none;
    none.failure = "cannot open display";
    return none;
  };
  Program program(std::move(no_desktop));
  ASSERT_TRUE(program.start(program_context()).ok());
  SimShell& shell = sim(program);
  // Read without polling: the failure must already be the current status when start() returns, and
  // start() itself still succeeds.
  EXPECT_EQ(base::write_json_compact(*shell.page_invoke("main", "engine_status")),
            R"({"kind":"engineFailed","reason":"cannot open display"})");
  ASSERT_NE(shell.tray(), nullptr);
  EXPECT_EQ(shell.tray()->tooltip(), "Norquill: dictado no disponible");
  EXPECT_TRUE(shell.page_invoke("main", "arm_text", *base::parse_json(R"({"text":"x"})")).ok())
      << "commands to a controller that never started are dropped";
  shell.quit(0);
  EXPECT_EQ(program.wait(), 0);
}

}  // namespace
}  // namespace talmora::desktop
