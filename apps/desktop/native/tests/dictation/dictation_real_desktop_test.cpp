// One whole dictation on the desktop session of scripts/test.d/desktop.sh: the real
// DictationHost with its linux backends, a GTK text field in front, the chord held with
// XTest while espeak-ng speaks into the virtual microphone (a PulseAudio null sink),
// and the service stand-in on 127.0.0.1 answering with the raw transcript. The field
// must receive the finished text and registro.txt its line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_app.hpp"
#include "dictation_fixture.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/dictation/dictation_host.hpp"
#include "talmora/desktop/dictation/linux_dictation_backends.hpp"
#include "talmora/desktop/registro/session_log.hpp"
#include "talmora/platform/sim/sim_shell.hpp"
#include "talmora/tools/service_standin.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using platform::testing::eventually;
using platform::testing::TextFieldApp;
using std::chrono::seconds;

int sh(const std::string& command) {
  return std::system(command.c_str());
}

size_t count_kind(const std::vector<std::string>& events, std::string_view kind) {
  const std::string key = "{\"kind\":\"" + std::string(kind) + "\"";
  size_t n = 0;
  for (const auto& e : events) n += e.starts_with(key) ? 1 : 0;
  return n;
}

class RealDictation : public ::testing::Test {
 protected:
  void SetUp() override {
    TALMORA_REQUIRE_DESKTOP();
    if (sh("pactl info > /dev/null 2>&1") != 0) {
      GTEST_SKIP() << "the PulseAudio server of the desktop session is not running";
    }
    if (sh("command -v espeak-ng > /dev/null && command -v paplay > /dev/null") != 0) {
      GTEST_SKIP() << "espeak-ng or paplay missing";
    }
    test_support::reset_dictation_flags();
    dir_ = fs::temp_directory_path() / ("talmora-real-dictation-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "data");
    app_.paths.data_dir = dir_ / "data";
    app_.events = &recorder_;
    app_.service_api_base = service_.api_base();
    app_.shell = &shell_;
    platform::WindowOptions main;
    main.label = "main";
    ASSERT_TRUE(shell_.create_window(main).ok());
  }
  void TearDown() override {
    host_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  bool wait_event(std::string_view kind, size_t n, seconds limit) {
    return eventually([&] { return count_kind(recorder_.events(), kind) >= n; }, limit);
  }

  fs::path dir_;
  test_support::DictationEventRecorder recorder_;
  tools::ServiceStandin service_;
  platform::sim::SimShell shell_{{}};
  App app_;
  std::unique_ptr<DictationHost> host_;
};

TEST_F(RealDictation, SpokenIntoTheMicrophoneAndTypedIntoTheField) {
  TextFieldApp field;
  ASSERT_TRUE(field.wait_focused()) << "the text field did not come up";

  const std::string wav = (dir_ / "dictado.wav").string();
  ASSERT_EQ(sh("espeak-ng -v es -s 150 -w '" + wav +
               "' 'Paciente con tensión de ciento veinte sobre ochenta y temperatura de treinta "
               "y seis coma ocho grados punto.'"),
            0);
  service_.push_transcription_reply(tools::ServiceStandin::TranscriptionReply::text(
      "paciente con tensión de ciento veinte sobre ochenta y temperatura de treinta y seis "
      "coma ocho grados punto"));

  DictationHostOptions options;
  options.access_token = [] { return base::Secret(std::string("token-de-prueba")); };
  host_ = DictationHost::start(app_, linux_dictation_backends(), std::move(options));
  ASSERT_TRUE(wait_event("engineReady", 1, seconds(60)) ||
              wait_event("engineFailed", 1, seconds(1)));
  ASSERT_EQ(count_kind(recorder_.events(), "engineReady"), 1u)
      << ::testing::PrintToString(recorder_.events());

  ASSERT_EQ(sh("xdotool keydown Control_L keydown Super_L"), 0);
  const bool listening = wait_event("listening", 1, seconds(10));
  if (listening) {
    EXPECT_EQ(sh("paplay --device=test_sink '" + wav + "'"), 0);
  }
  sh("xdotool keyup Super_L keyup Control_L");
  ASSERT_TRUE(listening) << ::testing::PrintToString(recorder_.events());

  ASSERT_TRUE(wait_event("stopped", 1, seconds(30)))
      << ::testing::PrintToString(recorder_.events());
  // Numbers written as figures, "grados" after a temperature as °C, the spoken full stop.
  const auto expected = std::string("Paciente con tensión de 120/80 y temperatura de 36,8 °C.");
  EXPECT_TRUE(eventually([&] { return field.text() == expected; }, seconds(5))) << field.text();

  const auto events = recorder_.events_without_levels();
  EXPECT_EQ(count_kind(events, "transcribing"), 1u);
  EXPECT_GT(count_kind(recorder_.events(), "level"), 10u) << "the microphone was heard";
  EXPECT_EQ(events.back(), R"({"kind":"stopped","typedChars":)" +
                               std::to_string(base::to_u32(expected).size()) +
                               R"(,"termsToReview":0})")
      << ::testing::PrintToString(events);
  const auto sent = service_.transcription_requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_GT(sent[0].samples, 16000u * 3) << "the spoken sentence reached the service";

  std::ifstream log(dir_ / "data" / kSessionLogFileName);
  std::stringstream lines;
  lines << log.rdbuf();
  EXPECT_NE(lines.str().find("dictado:"), std::string::npos) << lines.str();
}

}  // namespace
}  // namespace talmora::desktop
