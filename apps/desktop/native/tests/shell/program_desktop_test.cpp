// The norquill program in the test's X session: it shows "main" inside the work
// area, registers its tray icon with the test's watcher (which also plays the host),
// reports the engine ready on the icon, hands a second start over to itself and ends
// from the tray's "Salir" with no child left behind; and one whole dictation with the
// service stand-in, from the chord pressed through XTest to the text in a GTK field;
// and a physician's dictation whose clinical terms the review overlay marks.

#include <fcntl.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "desktop/child_app.hpp"
#include "desktop/desktop_support.hpp"
#include "desktop/tray_watcher.hpp"
#include "norquill_program.hpp"
#include "page_driver.hpp"
#include "talmora/text/pipeline/processor.hpp"
#include "talmora/text/terms/review_terms.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using platform::testing::command_output;
using platform::testing::eventually;
using platform::testing::window_geometry;
using test_support::bubble_window;
using test_support::main_window_id;
using test_support::Norquill;
using test_support::one_line;
using test_support::screenshot;
using test_support::ServiceStandin;

using platform::testing::FakeTrayWatcher;
using platform::testing::tray_tooltip_text;

TEST(NorquillProgram, StartsShowsMainRegistersTheTrayHandsOverAndQuitsFromTheTray) {
  TALMORA_REQUIRE_DESKTOP();
  const fs::path home = fs::temp_directory_path() / ("norquill-run-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  FakeTrayWatcher watcher;
  ASSERT_TRUE(eventually(FakeTrayWatcher::name_owned));

  Norquill program(home, "http://127.0.0.1:9/v1/", home / "stderr.txt");
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(eventually([&] { return !watcher.registered().empty(); }, std::chrono::seconds(60)))
      << "the tray icon never registered";
  const std::string service = watcher.registered();
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_TRUE(bus);
  // The first start loads the engine as the other program tests wait for it: up to a
  // minute under the sanitizers on a busy machine.
  EXPECT_TRUE(eventually(
      [&] { return tray_tooltip_text(bus, service) == "Norquill: listo (Ctrl + Windows)"; },
      std::chrono::seconds(60)))
      << "the engine never reported ready";

  // "main" is shown inside the 1280 × 800 screen (no panels under openbox).
  const std::string window = main_window_id();
  ASSERT_FALSE(window.empty());
  auto g = window_geometry(window);
  EXPECT_GE(g["X"], 0);
  EXPECT_GE(g["Y"], 0);
  EXPECT_LE(g["X"] + g["WIDTH"], 1280);
  EXPECT_LE(g["Y"] + g["HEIGHT"], 800);
  EXPECT_EQ(g["WIDTH"], 1100);

  // A second start while "main" is minimised brings it back and ends with 0.
  ASSERT_EQ(std::system(("xdotool windowminimize --sync " + window).c_str()), 0);
  ASSERT_TRUE(eventually(
      [&] { return command_output("xdotool search --onlyvisible --name '^Norquill$'").empty(); }));
  {
    Norquill second(home);
    EXPECT_EQ(second.wait(std::chrono::seconds(30)), 0);
  }
  EXPECT_TRUE(eventually(
      [&] { return !command_output("xdotool search --onlyvisible --name '^Norquill$'").empty(); }));

  // "Salir" from the icon's menu (the last item) ends the program and its children.
  const std::set<pid_t> children = test_support::children_of(program.pid());
  ASSERT_EQ(std::system("xdotool mousemove 600 400"), 0);
  test_support::call_item(bus, service, "ContextMenu");
  base::system_clock().sleep_for(std::chrono::milliseconds(700));
  ASSERT_EQ(std::system("xdotool key Up Return"), 0);
  EXPECT_EQ(program.wait(std::chrono::seconds(30)), 0);
  // The web view's helper processes end as soon as their connection to it closes.
  for (pid_t child : children) {
    const std::string name =
        command_output("cat /proc/" + std::to_string(child) + "/comm 2>/dev/null");
    EXPECT_TRUE(
        eventually([&] { return test_support::process_gone(child); }, std::chrono::seconds(10)))
        << "child " << child << " (" << name << ") outlived the program";
  }
  // The tray's menu opened and used, the windows shown, restored and closed: GTK
  // complained about nothing on the way.
  std::ifstream errors(home / "stderr.txt");
  std::stringstream printed;
  printed << errors.rdbuf();
  EXPECT_EQ(printed.str().find("Gtk-"), std::string::npos) << printed.str();
  g_object_unref(bus);
  fs::remove_all(home);
}

// A logout or `kill` as soon as the main window shows, while the program is still making
// its other windows, the dictation and the tray: it ends the orderly way, with 0, not on
// the spot by the signal.
TEST(NorquillProgram, EndsTheOrderlyWayWhenAskedToWhileItIsStillStarting) {
  TALMORA_REQUIRE_DESKTOP();
  const fs::path home =
      fs::temp_directory_path() / ("norquill-ending-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  Norquill program(home);
  ASSERT_GT(program.pid(), 0);
  // Looked for without a pause: the window shows a moment before the start is over (under
  // the sanitizers, a request sent then used to end the program on the spot 5 times in 6).
  auto& clock = base::system_clock();
  const auto deadline = clock.now() + std::chrono::seconds(60);
  while (command_output("xdotool search --onlyvisible --name '^Norquill$'").empty()) {
    ASSERT_LT(clock.now(), deadline) << "the main window never showed";
  }
  ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
  EXPECT_EQ(program.wait(std::chrono::seconds(30)), 0);
  fs::remove_all(home);
}

// One dictation of "Paciente con cefalea intensa." with the program started against the
// service stand-in, into the GTK field the test opens.
class Dictating : public ::testing::Test {
 protected:
  // The service answers `reply` to a WAV of espeak-ng saying `said`.
  Dictating(std::string said = kSaid, std::string reply = kSaid)
      : said_(std::move(said)), reply_(std::move(reply)) {}

  void SetUp() override {
    TALMORA_REQUIRE_DESKTOP();
    home_ = fs::temp_directory_path() / ("norquill-dictation-" + std::to_string(::getpid()));
    const std::string token = test_support::fresh_home_with_account(home_);
    wav_ = (home_ / "dictado.wav").string();
    ASSERT_EQ(std::system(("espeak-ng -v es -w " + wav_ + " '" + said_ + "'").c_str()), 0);

    standin_ = std::make_unique<ServiceStandin>(reply_, token);
    ASSERT_TRUE(standin_->api_base().starts_with("http://127.0.0.1:")) << standin_->api_base();
    watcher_ = std::make_unique<FakeTrayWatcher>();
    ASSERT_TRUE(eventually(FakeTrayWatcher::name_owned));
    program_ = std::make_unique<Norquill>(home_, standin_->api_base());
    ASSERT_GT(program_->pid(), 0);
    ASSERT_TRUE(
        eventually([&] { return !watcher_->registered().empty(); }, std::chrono::seconds(60)));
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_TRUE(bus_);
    ASSERT_TRUE(eventually([&] { return tooltip() == "Norquill: listo (Ctrl + Windows)"; },
                           std::chrono::seconds(60)))
        << "the engine never reported ready: " << tooltip();
  }

  void TearDown() override {
    program_.reset();
    if (bus_) g_object_unref(bus_);
    fs::remove_all(home_);
  }

  std::string tooltip() { return tray_tooltip_text(bus_, watcher_->registered()); }

  void press() {
    ASSERT_EQ(std::system("xdotool keydown Control_L keydown Super_L"), 0);
    EXPECT_TRUE(eventually([&] { return tooltip() == "Norquill: escuchando"; })) << tooltip();
  }

  void speak_and_release() {
    EXPECT_EQ(std::system(("paplay --device=test_sink " + wav_).c_str()), 0);
    ASSERT_EQ(std::system("xdotool keyup Super_L keyup Control_L"), 0);
  }

  std::string session_log() {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(home_ / "data", ec)) {
      if (entry.path().filename() == "registro.txt") return platform::testing::read_text(entry);
    }
    return "";
  }

  static constexpr const char* kSaid = "Paciente con cefalea intensa.";
  std::string said_;
  std::string reply_;
  fs::path home_;
  std::string wav_;
  std::unique_ptr<ServiceStandin> standin_;
  std::unique_ptr<FakeTrayWatcher> watcher_;
  std::unique_ptr<Norquill> program_;
  GDBusConnection* bus_ = nullptr;
};

// The first dictation after the start: the bubble shows beside the field's caret (the
// field is empty: its caret is at the text view's top-left corner) while the chord is
// held, not at the bottom of the screen, and it is gone once the text is typed.
TEST_F(Dictating, IsTypedIntoAGtkFieldWithTheBubbleAtItsCaretUntilTheEnd) {
  platform::testing::TextFieldApp field;
  ASSERT_TRUE(field.wait_focused());
  const std::string field_window =
      one_line(command_output("xdotool search --onlyvisible --name '^talmora-field$' | head -1"));
  auto f = window_geometry(field_window);
  ASSERT_FALSE(f.empty());

  ASSERT_NO_FATAL_FAILURE(press());
  std::string bubble;
  ASSERT_TRUE(eventually([&] { return !(bubble = bubble_window()).empty(); }))
      << "the bubble never showed";
  // Followed every 300 ms: give it the time of a few polls to reach the caret.
  std::map<std::string, int> b;
  EXPECT_TRUE(eventually([&] {
    b = window_geometry(bubble);
    return b["Y"] >= f["Y"] && b["Y"] <= f["Y"] + 60 && b["X"] >= 8 && b["X"] <= f["X"];
  })) << "bubble at "
      << b["X"] << "," << b["Y"] << ", field at " << f["X"] << "," << f["Y"];
  screenshot("dictation-bubble-at-caret");

  speak_and_release();
  EXPECT_TRUE(eventually([&] { return field.text() == kSaid; }, std::chrono::seconds(30)))
      << "the field holds: " << field.text();
  EXPECT_TRUE(eventually([&] { return bubble_window().empty(); }, std::chrono::seconds(3)))
      << "the bubble stayed after the dictation";
}

// A field run by another user gets no key: the dictation is refused as "programa
// elevado", the bubble says what to do, and the text is kept as the last dictation.
TEST_F(Dictating, IntoAWindowOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "running a window as another user needs root";
  platform::testing::TextFieldApp field("", 0, platform::testing::OtherUser{"nobody", "nogroup"});
  ASSERT_TRUE(field.wait_focused());

  ASSERT_NO_FATAL_FAILURE(press());
  speak_and_release();
  EXPECT_TRUE(
      eventually([&] { return session_log().find("programa elevado") != std::string::npos; },
                 std::chrono::seconds(30)))
      << "registro.txt: " << session_log();
  EXPECT_TRUE(eventually([&] { return !bubble_window().empty(); })) << "no notice in the bubble";
  screenshot("dictation-refused-other-user");
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(field.keys().find("press P"), std::string::npos) << field.keys();
}

// A consultation note with drugs that have look-alikes, a finding, and exams; one line of
// the test's field, so that no word scrolls out of its view.
constexpr char kNote[] =
    "Paciente con neumonía. Se inicia tramadol 50 mg y losartán; hemocultivos y PCR pendientes.";

class DictatingAClinicalNote : public Dictating {
 protected:
  DictatingAClinicalNote() : Dictating(kNote, kNote) {}

  void TearDown() override {
    if (HasFailure()) screenshot("dictation-clinical-review-failed");
    field_.reset();
    Dictating::TearDown();
  }

  // Kept until the screenshot of a failure is taken.
  std::optional<platform::testing::TextFieldApp> field_;
};

// Whether one of the two screen pixels from (x, y) on has the colour `rgb` (0xRRGGBB),
// give or take what drawing an edge blends into it.
bool screen_shows_colour(int x, int y, unsigned rgb) {
  std::istringstream pixels(command_output("import -window root -crop 2x1+" + std::to_string(x) +
                                           "+" + std::to_string(y) + " -depth 8 txt:-"));
  for (std::string line; std::getline(pixels, line);) {
    const auto hash = line.find("  #");
    if (line.starts_with("#") || hash == std::string::npos) continue;
    const unsigned seen = std::stoul(line.substr(hash + 3, 6), nullptr, 16);
    bool close = true;
    for (int shift : {16, 8, 0}) {
      close = close && std::abs(int((seen >> shift) & 0xff) - int((rgb >> shift) & 0xff)) <= 24;
    }
    if (close) return true;
  }
  return false;
}

// The note is typed whole into another program's field; the overlay frames its terms
// where they stand in the field, each in its kind's colour; and the review card over it
// names every term that the term review finds in the typed text, with the drug's
// look-alikes, as a screen reader reads the card.
TEST_F(DictatingAClinicalNote, IsTypedWholeFramedInPlaceAndItsCardNamesTermsAndLookAlikes) {
  const std::string note =
      text::process_dictation(text::build_processor({}, {}, false, nullptr), kNote);
  const auto findings = text::review_terms(text::build_term_index(), note);
  const auto tramadol =
      std::find_if(findings.begin(), findings.end(),
                   [](const text::TermFinding& f) { return f.text == "tramadol"; });
  ASSERT_NE(tramadol, findings.end());
  ASSERT_FALSE(tramadol->confusable.empty());

  auto& field = field_.emplace();
  ASSERT_TRUE(field.wait_focused());
  ASSERT_NO_FATAL_FAILURE(press());
  speak_and_release();
  EXPECT_TRUE(eventually([&] { return field.text() == note; }, std::chrono::seconds(30)))
      << "the field holds: " << field.text();

  // A frame's 2-pixel edge stands 3 pixels left of its word's first letter.
  test_support::PageDriver in_field(field.pid());
  const struct {
    const char* term;
    unsigned colour;
  } framed[] = {{"neumonía", 0xf28b82},
                {"tramadol", 0x1b7f37},
                {"hemocultivos", 0x2563eb},
                {"PCR", 0x2563eb}};
  // The field grows to its text and the overlay follows it: the word is looked for anew
  // at every look.
  for (const auto& [term, colour] : framed) {
    std::optional<test_support::ScreenBox> word;
    EXPECT_TRUE(eventually([&, term = term, colour = colour] {
      word = in_field.text_box(ATSPI_ROLE_TEXT, term, std::chrono::milliseconds(0));
      return word && screen_shows_colour(word->x - 3, word->y + word->height / 2, colour);
    })) << term
        << " is not framed"
        << (word ? " left of " + std::to_string(word->x) + "," + std::to_string(word->y)
                 : ": not on the screen");
  }

  test_support::PageDriver page(program_->pid());
  for (const auto& f : findings) {
    EXPECT_TRUE(page.shows_text(f.text, std::chrono::seconds(10)))
        << "the card leaves out " << f.text;
  }
  std::string look_alikes;
  for (const auto& name : tramadol->confusable) {
    look_alikes += (look_alikes.empty() ? "" : ", ") + name;
  }
  EXPECT_TRUE(page.shows_text("tramadol se confunde con: " + look_alikes))
      << "no warning of " << look_alikes;
  screenshot("dictation-clinical-review");
  // Nothing the overlay does changes the typed note.
  EXPECT_EQ(field.text(), note);
}

std::size_t lines_of(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The text on the clipboard, read as any other program reads it.
std::string clipboard_text() {
  static const bool ready = gtk_init_check(nullptr, nullptr);
  if (!ready) return {};
  gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

constexpr char kRuling[] =
    "RESUELVE dos puntos primero dos puntos negar las pretensiones de la demanda punto "
    "segundo dos puntos reconocer personería al apoderado punto tercero dos puntos "
    "notifíquese punto";

// A lawyer's first dictation: a short phrase that the service answers with a long ruling.
class DictatingALongRuling : public Dictating {
 protected:
  DictatingALongRuling() : Dictating("Negar las pretensiones.", kRuling) {}
};

// The wizard's test box of the program itself, law chosen, and then the same into
// another program. The ruling is cut between two of its finished words, and the log
// counts the words left out. (Typing into our own window once crashed the program: the
// accessibility queries ran GTK's accessibility bridge off the GTK thread.)
TEST_F(DictatingALongRuling, IsCutAndTypedIntoTheWizardBoxAndAnotherProgram) {
  const std::string whole =
      text::process_dictation(text::build_processor({}, {}, true, nullptr), kRuling);
  // Typed text that is the ruling's finished text up to one of its gaps, short of the end.
  auto cut_of_whole = [&](const std::string& typed) {
    return !typed.empty() && typed.size() < whole.size() && whole.starts_with(typed) &&
           (whole[typed.size()] == ' ' || whole[typed.size()] == '\n');
  };
  auto running = [&] { return !program_->wait(std::chrono::milliseconds(0)).has_value(); };

  // Through the wizard by mouse, each control clicked once it shows (clicks at fixed
  // places after fixed pauses once left the wizard a step short of its test box under
  // load, and the dictation went nowhere): the microphone test left out, "Derecho",
  // then a click into the test box.
  test_support::PageDriver page(program_->pid());
  const auto button = ATSPI_ROLE_PUSH_BUTTON;
  for (const char* forward : {"Continuar", "Omitir por ahora", "Continuar"}) {
    ASSERT_TRUE(page.click(button, forward, std::chrono::seconds(60))) << forward;
  }
  ASSERT_TRUE(page.click(ATSPI_ROLE_RADIO_BUTTON, "Derecho*"));
  ASSERT_TRUE(page.click(button, "Continuar"));
  ASSERT_TRUE(page.click(ATSPI_ROLE_INVALID, "Recuadro de prueba"));

  ASSERT_NO_FATAL_FAILURE(press());
  speak_and_release();
  // Once the dictation is logged, the box's text comes out through the clipboard.
  EXPECT_TRUE(eventually([&] { return lines_of(session_log()) == 1; }, std::chrono::seconds(30)));
  std::string typed;
  EXPECT_TRUE(eventually([&] {
    if (std::system("xdotool key --delay 100 ctrl+a ctrl+c") != 0) return false;
    typed = clipboard_text();
    return cut_of_whole(typed);
  })) << "the box holds: "
      << typed;
  EXPECT_TRUE(eventually([&] { return tooltip() == "Norquill: listo (Ctrl + Windows)"; }));
  ASSERT_TRUE(running()) << "the program ended after typing into its own window";

  platform::testing::TextFieldApp field;
  ASSERT_TRUE(field.wait_focused());
  ASSERT_NO_FATAL_FAILURE(press());
  speak_and_release();
  EXPECT_TRUE(eventually([&] { return cut_of_whole(field.text()); }, std::chrono::seconds(30)))
      << "the field holds: " << field.text();
  EXPECT_TRUE(eventually([&] { return tooltip() == "Norquill: listo (Ctrl + Windows)"; }));
  EXPECT_TRUE(running());

  EXPECT_TRUE(eventually([&] { return lines_of(session_log()) == 2; }, std::chrono::seconds(30)));
  const std::string log = session_log();
  std::size_t notices = 0;
  for (auto at = log.find("eventos: se omitieron "); at != std::string::npos;
       at = log.find("eventos: se omitieron ", at + 1)) {
    ++notices;
  }
  EXPECT_EQ(notices, 2u) << log;
}

}  // namespace
}  // namespace talmora::desktop
