// One whole dictation on the desktop session of scripts/test.d/desktop.sh: the real
// DictationHost with its linux backends, a GTK text field in front, the chord held with
// XTest while espeak-ng speaks into the virtual microphone (a PulseAudio null sink),
// and the service stand-in on 127.0.0.1 answering with the raw transcript. The field
// must receive the finished text and registro.txt its line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_app.hpp"
#include "real_host_fixture.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/dictation/dictation_host.hpp"
#include "talmora/desktop/dictation/linux_dictation_backends.hpp"
#include "talmora/desktop/registro/session_log.hpp"
#include "talmora/tools/service_standin.hpp"

namespace talmora::desktop {
namespace {

using platform::testing::eventually;
using platform::testing::TextFieldApp;
using std::chrono::seconds;
using test_support::count_kind;
using test_support::sh;

class RealDictation : public test_support::RealHostTest {
 protected:
  RealDictation() : RealHostTest("talmora-real-dictation") {}

  void SetUp() override {
    RealHostTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (sh("command -v espeak-ng > /dev/null && command -v paplay > /dev/null") != 0) {
      GTEST_SKIP() << "espeak-ng or paplay missing";
    }
    app_.service_api_base = service_.api_base();
  }

  tools::ServiceStandin service_;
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
