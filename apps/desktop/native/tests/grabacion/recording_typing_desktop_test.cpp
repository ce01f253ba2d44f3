// A transcript typed into a document on the desktop session of
// scripts/test.d/desktop.sh: the real DictationHost with its linux backends, a GTK text
// field in front; write_recording hands the paragraphs over as a long text, and the next
// press of the shortcut types them with XTest.

#include <gtest/gtest.h>

#include <cstdlib>

#include "../dictation/dictation_fixture.hpp"
#include "child_app.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_host.hpp"
#include "talmora/desktop/dictation/linux_dictation_backends.hpp"
#include "talmora/desktop/grabacion/transcript_text.hpp"
#include "talmora/platform/sim/sim_shell.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using platform::testing::eventually;
using platform::testing::TextFieldApp;
using std::chrono::seconds;

int sh(const std::string& command) {
  return std::system(command.c_str());
}

bool has_kind(const std::vector<std::string>& events, std::string_view kind) {
  const std::string key = "{\"kind\":\"" + std::string(kind) + "\"";
  for (const auto& e : events) {
    if (e.starts_with(key)) return true;
  }
  return false;
}

TEST(RecordingTyping, TheTranscriptIsTypedIntoTheFieldAtTheNextPress) {
  TALMORA_REQUIRE_DESKTOP();
  if (sh("pactl info > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "the PulseAudio server of the desktop session is not running";
  }
  test_support::reset_dictation_flags();
  const fs::path dir =
      fs::temp_directory_path() / ("talmora-recording-typing-" + std::to_string(::getpid()));
  fs::create_directories(dir / "data");

  test_support::DictationEventRecorder recorder;
  platform::sim::SimShell shell{{}};
  platform::WindowOptions main;
  main.label = "main";
  ASSERT_TRUE(shell.create_window(main).ok());
  Recordings recordings;
  App app;
  app.paths.data_dir = dir / "data";
  app.events = &recorder;
  app.shell = &shell;
  app.recordings = &recordings;
  recordings.transcript.set(
      Transcript{{0, "Se abre la audiencia.", 75.9}, {1, "Buenos días, señoría.", 80.2}});

  TextFieldApp field;
  ASSERT_TRUE(field.wait_focused()) << "the text field did not come up";
  auto host = DictationHost::start(app, linux_dictation_backends(), {});
  ASSERT_TRUE(eventually([&] { return has_kind(recorder.events(), "engineReady"); }, seconds(60)))
      << ::testing::PrintToString(recorder.events());

  ASSERT_TRUE(write_recording_to_document(app, "transcripcion", {" Juez "}, true).ok());
  ASSERT_TRUE(eventually([&] { return has_kind(recorder.events(), "longArmed"); }, seconds(10)));
  // The press reaches the controller as the hot-key forwarder sends it: typing while the
  // X keyboard is grabbed for a held chord is the hot-key listener's own matter.
  send_controller_command(*app.controller, cmd::Hotkey{HotkeyEvent::kPressed});
  send_controller_command(*app.controller, cmd::Hotkey{HotkeyEvent::kReleased});

  EXPECT_TRUE(eventually([&] { return has_kind(recorder.events(), "longDone"); }, seconds(30)))
      << ::testing::PrintToString(recorder.events());
  const std::string expected =
      "[00:01:15] Juez: Se abre la audiencia.\n\n[00:01:20] Hablante 2: Buenos días, señoría.";
  EXPECT_TRUE(eventually([&] { return field.text() == expected; }, seconds(5))) << field.text();

  host.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace talmora::desktop
