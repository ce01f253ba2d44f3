// A new user's first hour with the program, in one start of it: norquill-standin started
// against the service stand-in program as scripts/run --standin starts them, its components
// (speaker models, summary server) downloaded from it, the welcome wizard gone through (the
// microphone test heard, medicine chosen, a first dictation into its test box with the
// bubble beside the box), a dictation into another program's GTK field, a recording of
// two voices transcribed with who speaks, typed whole into that field, summarised with
// the summary stand-in and saved, and the program ended from its tray with nothing left
// running. Each screen is photographed into primera-hora/ in the build folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "desktop/child_app.hpp"
#include "desktop/desktop_support.hpp"
#include "desktop/tray_watcher.hpp"
#include "norquill_program.hpp"
#include "page_driver.hpp"
#include "talmora/text/pipeline/processor.hpp"
#include "two_speaker_recording.hpp"
#include "xdnd_source.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing::command_output;
using platform::testing::eventually;
using platform::testing::FakeTrayWatcher;
using platform::testing::read_text;
using platform::testing::TextFieldApp;
using platform::testing::tray_tooltip_text;
using platform::testing::window_geometry;
using test_support::PageDriver;
using test_support::ScreenBox;

// What the stand-in answers to every dictation and to every piece of the recording.
constexpr char kReply[] = "Paciente con cefalea intensa desde hace tres días.";
// The essential fact that the summary stand-in served as a component answers.
constexpr char kSummary[] = "Resumen de prueba escrito por el servidor de resumen de prueba.";

int run(const std::string& command) {
  return std::system(command.c_str());
}

std::string shot(int step, const std::string& name) {
  return "primera-hora/" + std::string(step < 10 ? "0" : "") + std::to_string(step) + "-" + name;
}

// Whether the screen's pixels from (x, y) on, `width` of them in a row, are all white.
bool all_white(int x, int y, int width) {
  const std::string colours = command_output("import -window root -crop " + std::to_string(width) +
                                             "x1+" + std::to_string(x) + "+" + std::to_string(y) +
                                             " -depth 8 txt:- | grep -c -v -e '^#' -e '#FFFFFF'");
  return std::atoi(colours.c_str()) == 0;
}

// A saved text as the typing gives it: no byte-order mark, lines ended by "\n".
std::string as_typed(std::string text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

class FirstHour : public ::testing::Test {
 protected:
  void SetUp() override {
    TALMORA_REQUIRE_DESKTOP();
    home_ = fs::temp_directory_path() / ("norquill-primera-hora-" + std::to_string(::getpid()));
    const std::string token = test_support::fresh_home_with_account(home_);
    said_ = (home_ / "dictado.wav").string();
    ASSERT_EQ(run("espeak-ng -v es -w " + said_ + " '" + kReply + "'"), 0);
    recording_ = test_support::make_two_speaker_recording(home_ / "grabaciones", 40, true);
    ASSERT_FALSE(recording_.path.empty()) << "espeak-ng could not make the recording";

    standin_ = std::make_unique<test_support::ServiceStandin>(kReply, token);
    ASSERT_TRUE(standin_->api_base().starts_with("http://127.0.0.1:")) << standin_->api_base();
    ASSERT_TRUE(eventually(FakeTrayWatcher::name_owned));
    program_ = std::make_unique<test_support::Norquill>(
        home_, standin_->api_base(), home_ / "stderr.txt", TALMORA_NORQUILL_STANDIN_PROGRAM);
    ASSERT_GT(program_->pid(), 0);
    page_ = std::make_unique<PageDriver>(program_->pid());
    ASSERT_TRUE(eventually([&] { return !watcher_.registered().empty(); }, 60s))
        << "the tray icon never registered";
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_TRUE(bus_);
  }

  void TearDown() override {
    if (HasFailure()) test_support::screenshot("primera-hora/fallo");
    program_.reset();
    if (HasFailure()) {
      std::cerr << "The program printed:\n" << read_text(home_ / "stderr.txt");
    }
    if (bus_) g_object_unref(bus_);
    fs::remove_all(home_);
  }

  std::string tooltip() { return tray_tooltip_text(bus_, watcher_.registered()); }

  bool ready() {
    return eventually([&] { return tooltip() == "Norquill: listo (Ctrl + Windows)"; }, 30s);
  }

  // Holds the chord until the program listens.
  void press() {
    ASSERT_EQ(run("xdotool keydown Control_L keydown Super_L"), 0);
    ASSERT_TRUE(eventually([&] { return tooltip() == "Norquill: escuchando"; })) << tooltip();
  }

  void speak_and_release() {
    EXPECT_EQ(run("paplay --device=test_sink " + said_), 0);
    ASSERT_EQ(run("xdotool keyup Super_L keyup Control_L"), 0);
  }

  // Makes the window the active one, as a click on it would.
  static bool bring_forward(const std::string& window) {
    return eventually([&] {
      (void)run("xdotool windowactivate " + window + " 2>/dev/null");
      return test_support::one_line(command_output("xdotool getactivewindow")) == window;
    });
  }

  // A dialog of the program by its title, made active, then the keys.
  void in_dialog(const std::string& title, const std::string& keys) {
    std::string dialog;
    ASSERT_TRUE(eventually([&] {
      dialog = test_support::one_line(
          command_output("xdotool search --onlyvisible --name '^" + title + "$' | head -1"));
      return !dialog.empty();
    })) << "no dialog "
        << title;
    ASSERT_TRUE(bring_forward(dialog));
    ASSERT_EQ(run("xdotool " + keys), 0);
  }

  // The dictation as the program writes it in a field.
  static std::string finished(std::string_view said) {
    return text::process_dictation(text::build_processor({}, {}, false, nullptr), said);
  }

  fs::path home_;
  std::string said_;
  test_support::TwoSpeakerRecording recording_;
  FakeTrayWatcher watcher_;
  std::unique_ptr<test_support::ServiceStandin> standin_;
  std::unique_ptr<test_support::Norquill> program_;
  std::unique_ptr<PageDriver> page_;
  GDBusConnection* bus_ = nullptr;
};

TEST_F(FirstHour, FromTheWizardToTheSavedTranscriptAndOut) {
  const auto button = ATSPI_ROLE_PUSH_BUTTON;
  int step = 0;

  // The wizard: language, then the microphone test while espeak-ng speaks.
  ASSERT_TRUE(page_->shows_text("Bienvenido", 60s));
  // The window is seen once its page has painted: its first button differs from the
  // bare desktop in the screen's corner.
  auto forward = page_->find(button, "Continuar");
  ASSERT_TRUE(forward);
  EXPECT_TRUE(eventually([&] {
    return platform::testing::screen_pixel(forward->x + forward->width / 2,
                                           forward->y + forward->height / 2) !=
           platform::testing::screen_pixel(1, 1);
  })) << "the main window was never painted";
  test_support::screenshot(shot(++step, "bienvenida"));
  ASSERT_TRUE(page_->click(button, "Continuar"));
  ASSERT_TRUE(page_->click(button, "Probar micrófono"));
  ASSERT_TRUE(page_->find(button, "Escuchando…"));
  EXPECT_EQ(run("paplay --device=test_sink " + said_), 0);
  EXPECT_TRUE(page_->shows_text("Su micrófono funciona.")) << "the microphone test heard nothing";
  test_support::screenshot(shot(++step, "microfono"));
  ASSERT_TRUE(page_->click(button, "Continuar"));
  // The engine: "Continuar" waits until it is ready.
  ASSERT_TRUE(page_->shows_text("Motor de voz"));
  ASSERT_TRUE(page_->click(button, "Continuar", 60s));
  ASSERT_TRUE(page_->click(ATSPI_ROLE_RADIO_BUTTON, "Medicina*"));
  test_support::screenshot(shot(++step, "especialidad"));
  ASSERT_TRUE(page_->click(button, "Continuar"));

  // The first dictation, into the test box; the bubble stands at the box's caret.
  ASSERT_TRUE(ready());
  auto box = page_->find(ATSPI_ROLE_INVALID, "Recuadro de prueba");
  ASSERT_TRUE(box);
  ASSERT_TRUE(page_->click(ATSPI_ROLE_INVALID, "Recuadro de prueba"));
  ASSERT_NO_FATAL_FAILURE(press());
  std::map<std::string, int> b;
  EXPECT_TRUE(eventually([&] {
    const std::string bubble = test_support::bubble_window();
    b = bubble.empty() ? std::map<std::string, int>{} : window_geometry(bubble);
    return !b.empty() && std::abs(b["X"] - (box->x - 24)) <= 24 && b["Y"] > box->y &&
           b["Y"] < box->y + 80;
  })) << "bubble at "
      << b["X"] << "," << b["Y"] << ", test box at " << box->x << "," << box->y;
  // Drawn too: its state and hint stand out of the white box below it.
  EXPECT_TRUE(eventually([&] { return !all_white(b["X"] + 10, b["Y"] + 38, 380); }, 3s))
      << "the bubble shows nothing";
  test_support::screenshot(shot(++step, "burbuja-en-el-recuadro"));
  ASSERT_NO_FATAL_FAILURE(speak_and_release());
  const std::string sentence = finished(kReply);
  std::optional<std::string> in_box;
  EXPECT_TRUE(eventually(
      [&] {
        in_box = page_->text_of(ATSPI_ROLE_INVALID, "Recuadro de prueba");
        return in_box == sentence;
      },
      30s))
      << "the test box holds: " << in_box.value_or("(none)");
  test_support::screenshot(shot(++step, "primer-dictado"));
  ASSERT_TRUE(ready());
  ASSERT_TRUE(page_->click(button, "Empezar a usar"));
  const std::string main_window = test_support::main_window_id();
  ASSERT_TRUE(page_->find(button, "Grabaciones"));
  test_support::screenshot(shot(++step, "inicio"));

  EXPECT_TRUE(eventually([] { return test_support::bubble_window().empty(); }, 3s))
      << "the bubble stayed after the dictation";

  // A dictation into another program.
  TextFieldApp field;
  ASSERT_TRUE(field.wait_focused());
  ASSERT_NO_FATAL_FAILURE(press());
  ASSERT_NO_FATAL_FAILURE(speak_and_release());
  EXPECT_TRUE(eventually([&] { return field.text() == sentence; }, 30s))
      << "the field holds: " << field.text();
  EXPECT_TRUE(eventually([] { return test_support::bubble_window().empty(); }, 3s))
      << "the bubble stayed after the dictation";
  test_support::screenshot(shot(++step, "dictado-en-otro-programa"));
  ASSERT_TRUE(ready());

  // The recording, dragged onto the recordings screen as from a file manager, and
  // transcribed with who speaks.
  ASSERT_TRUE(bring_forward(main_window));
  ASSERT_TRUE(page_->click(button, "Grabaciones"));
  ASSERT_TRUE(page_->find(button, "Elegir grabación…"));
  auto m = window_geometry(main_window);
  EXPECT_TRUE(test_support::xdnd_drop(std::stoul(main_window), m["X"] + m["WIDTH"] / 2,
                                      m["Y"] + m["HEIGHT"] / 2, {recording_.path.string()}));
  ASSERT_TRUE(page_->click(button, "Escribir en el documento", 120s))
      << "the transcription did not end";
  EXPECT_TRUE(page_->shows_text("Hablante 2:")) << "no second speaker told apart";
  test_support::screenshot(shot(++step, "transcripcion"));

  // Typed whole into the field at the next press of the chord.
  ASSERT_TRUE(page_->shows_text("Haga clic en su documento"));
  const std::string field_window = test_support::one_line(
      command_output("xdotool search --onlyvisible --name '^talmora-field$' | head -1"));
  ASSERT_TRUE(bring_forward(field_window));
  ASSERT_EQ(run("xdotool key ctrl+End Return"), 0);
  ASSERT_TRUE(field.wait_released("Return"));
  ASSERT_EQ(run("xdotool keydown Control_L keydown Super_L keyup Super_L keyup Control_L"), 0);
  EXPECT_TRUE(page_->shows_text("Listo: se escribieron las ", 120s)) << "the typing did not finish";
  test_support::screenshot(shot(++step, "transcripcion-escrita"));

  // The summary.
  ASSERT_TRUE(bring_forward(main_window));
  ASSERT_TRUE(page_->click(button, "Resumir"));
  EXPECT_TRUE(page_->shows_text(kSummary, 120s)) << "no summary was shown";
  test_support::screenshot(shot(++step, "resumen"));

  // Saved beside the recording under the proposed name; the typed text is the same.
  ASSERT_TRUE(page_->click(button, "Guardar como archivo…"));
  ASSERT_NO_FATAL_FAILURE(in_dialog("Guardar la transcripción", "key End"));
  ASSERT_TRUE(page_->click(button, "Guardar"));
  const fs::path saved = recording_.path.parent_path() / "audiencia - transcripción.txt";
  EXPECT_TRUE(page_->shows_text("Guardado en " + saved.string()));
  test_support::screenshot(shot(++step, "guardado"));
  const std::string transcript = as_typed(read_text(saved));
  EXPECT_NE(transcript.find("Hablante 1: " + sentence), std::string::npos) << transcript;
  EXPECT_EQ(field.text(), sentence + "\n" + transcript);

  // "Salir" from the tray's menu ends the program and everything it started.
  const std::set<pid_t> children = test_support::children_of(program_->pid());
  test_support::call_item(bus_, watcher_.registered(), "ContextMenu");
  ASSERT_TRUE(page_->click(ATSPI_ROLE_MENU_ITEM, "Salir"));
  EXPECT_EQ(program_->wait(30s), 0);
  for (pid_t child : children) {
    EXPECT_TRUE(eventually([&] { return test_support::process_gone(child); }, 10s))
        << "child " << child << " outlived the program";
  }
  const std::string errors = read_text(home_ / "stderr.txt");
  EXPECT_EQ(errors.find("Gtk-"), std::string::npos) << errors;
}

}  // namespace
}  // namespace talmora::desktop
