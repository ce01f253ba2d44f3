// A transcript typed into a document on the desktop session of
// scripts/test.d/desktop.sh: the real DictationHost with its linux backends, a GTK text
// field in front; write_recording hands the paragraphs over as a long text, and the next
// press of the shortcut types them with XTest.

#include <gtest/gtest.h>

#include "../dictation/real_host_fixture.hpp"
#include "child_app.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_host.hpp"
#include "talmora/desktop/dictation/linux_dictation_backends.hpp"
#include "talmora/desktop/grabacion/transcript_text.hpp"

namespace talmora::desktop {
namespace {

using platform::testing::eventually;
using platform::testing::TextFieldApp;
using std::chrono::seconds;

class RecordingTyping : public test_support::RealHostTest {
 protected:
  RecordingTyping() : RealHostTest("talmora-recording-typing") {}

  Recordings recordings_;
};

TEST_F(RecordingTyping, TheTranscriptIsTypedIntoTheFieldAtTheNextPress) {
  app_.recordings = &recordings_;
  recordings_.transcript.set(
      Transcript{{0, "Se abre la audiencia.", 75.9}, {1, "Buenos días, señoría.", 80.2}});

  TextFieldApp field;
  ASSERT_TRUE(field.wait_focused()) << "the text field did not come up";
  host_ = DictationHost::start(app_, linux_dictation_backends(), {});
  ASSERT_TRUE(wait_event("engineReady", 1, seconds(60)))
      << ::testing::PrintToString(recorder_.events());

  ASSERT_TRUE(write_recording_to_document(app_, "transcripcion", {" Juez "}, true).ok());
  ASSERT_TRUE(wait_event("longArmed", 1, seconds(10)));
  // The press reaches the controller as the hot-key forwarder sends it: typing while the
  // X keyboard is grabbed for a held chord is the hot-key listener's own matter.
  send_controller_command(*app_.controller, cmd::Hotkey{HotkeyEvent::kPressed});
  send_controller_command(*app_.controller, cmd::Hotkey{HotkeyEvent::kReleased});

  EXPECT_TRUE(wait_event("longDone", 1, seconds(30)))
      << ::testing::PrintToString(recorder_.events());
  const std::string expected =
      "[00:01:15] Juez: Se abre la audiencia.\n\n[00:01:20] Hablante 2: Buenos días, señoría.";
  EXPECT_TRUE(eventually([&] { return field.text() == expected; }, seconds(5))) << field.text();
}

// A consultation of 126 words, with the accented letters, signs and figures that a
// real transcript carries, typed whole at one press into an editor that stops
// answering for longer than the accessibility time-out while it takes the keys: the
// focus never moved, so the typing goes on.
TEST_F(RecordingTyping, ALongTranscriptIsTypedWholeIntoABusyEditor) {
  app_.recordings = &recordings_;
  const std::vector<std::string> paragraphs = {
      "Buenos días, doctora. Vengo porque desde hace tres semanas tengo un dolor de cabeza "
      "que no se me quita con acetaminofén; empeora en la tarde y a veces siento náuseas.",
      "¿El dolor es en toda la cabeza o en un solo lado? ¿Ha tenido fiebre, visión borrosa o "
      "mareo? Cuénteme también si duerme bien y cuántas horas trabaja frente al computador.",
      "Es más fuerte en la frente y detrás de los ojos. No he tenido fiebre. Duermo unas "
      "cinco horas y trabajo casi diez frente a la pantalla, con café cada dos horas.",
      "Le voy a tomar la tensión: 130/85. Le formulo naproxeno de 250 mg cada doce horas "
      "durante cinco días, pausas activas cada hora y control en quince días; si aparece "
      "fiebre o vómito, consulte por urgencias."};
  Transcript transcript;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    transcript.push_back({i % 2, paragraphs[i], 60.0 * static_cast<double>(i)});
  }
  recordings_.transcript.set(transcript);

  TextFieldApp field("", 2500);
  ASSERT_TRUE(field.wait_focused()) << "the text field did not come up";
  host_ = DictationHost::start(app_, linux_dictation_backends(), {});
  ASSERT_TRUE(wait_event("engineReady", 1, seconds(60)))
      << ::testing::PrintToString(recorder_.events());

  ASSERT_TRUE(write_recording_to_document(app_, "transcripcion", {}, false).ok());
  ASSERT_TRUE(wait_event("longArmed", 1, seconds(10)));
  send_controller_command(*app_.controller, cmd::Hotkey{HotkeyEvent::kPressed});
  send_controller_command(*app_.controller, cmd::Hotkey{HotkeyEvent::kReleased});

  ASSERT_TRUE(eventually(
      [&] {
        const auto events = recorder_.events();
        return test_support::count_kind(events, "longDone") +
                   test_support::count_kind(events, "longPaused") >
               0;
      },
      seconds(120)));
  ASSERT_EQ(test_support::count_kind(recorder_.events(), "longDone"), 1u)
      << ::testing::PrintToString(recorder_.events());
  std::string expected;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    expected += (i == 0 ? "" : "\n\n") + std::string("Hablante ") + std::to_string(i % 2 + 1) +
                ": " + paragraphs[i];
  }
  EXPECT_TRUE(eventually([&] { return field.text() == expected; }, seconds(5))) << field.text();
}

}  // namespace
}  // namespace talmora::desktop
