// The norquill program in the test's X session: it shows "main" inside the work
// area, registers its tray icon with the test's watcher (which also plays the host),
// reports the engine ready on the icon, hands a second start over to itself and ends
// from the tray's "Salir" with no child left behind; and one whole dictation with the
// service stand-in, from the chord pressed through XTest to the text in a GTK field.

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
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "desktop/child_app.hpp"
#include "desktop/desktop_support.hpp"
#include "desktop/tray_watcher.hpp"
#include "spawned_program.hpp"
#include "talmora/text/pipeline/processor.hpp"

extern char** environ;

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using platform::testing::command_output;
using platform::testing::eventually;
using platform::testing::window_geometry;
using test_support::main_window_id;

using platform::testing::FakeTrayWatcher;
using platform::testing::tray_tooltip_text;

void call_item(GDBusConnection* bus, const std::string& service, const char* method) {
  GVariant* done = g_dbus_connection_call_sync(
      bus, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method,
      g_variant_new("(ii)", 600, 400), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (done) g_variant_unref(done);
}

// The program's own processes started from it, read from /proc.
std::set<pid_t> children_of(pid_t pid) {
  std::set<pid_t> children;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "children");
    pid_t child = 0;
    while (in >> child) children.insert(child);
  }
  return children;
}

// Ended: no such process, or one that only waits to be reaped.
bool process_gone(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return true;
  const auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

// The program built here, with its own data folders under `home`. By default the
// service is a closed loopback port: every request fails at once.
class Norquill : public test_support::SpawnedProgram {
 public:
  // Its standard error goes to `errors` when one is given.
  explicit Norquill(const fs::path& home, const std::string& service_url = "http://127.0.0.1:9/v1/",
                    const fs::path& errors = {})
      : SpawnedProgram({TALMORA_NORQUILL_PROGRAM},
                       test_support::program_environment(home, service_url), errors) {}
};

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
  EXPECT_TRUE(eventually([&] {
    return tray_tooltip_text(bus, service) == "Norquill: listo (Ctrl + Windows)";
  })) << "the engine never reported ready";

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
  const std::set<pid_t> children = children_of(program.pid());
  ASSERT_EQ(std::system("xdotool mousemove 600 400"), 0);
  call_item(bus, service, "ContextMenu");
  base::system_clock().sleep_for(std::chrono::milliseconds(700));
  ASSERT_EQ(std::system("xdotool key Up Return"), 0);
  EXPECT_EQ(program.wait(std::chrono::seconds(30)), 0);
  // The web view's helper processes end as soon as their connection to it closes.
  for (pid_t child : children) {
    const std::string name =
        command_output("cat /proc/" + std::to_string(child) + "/comm 2>/dev/null");
    EXPECT_TRUE(eventually([&] { return process_gone(child); }, std::chrono::seconds(10)))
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

// tools/service-standin as a child: it answers every dictation with `text` to the
// holder of `token`, and prints its API base first.
class ServiceStandin {
 public:
  ServiceStandin(const std::string& text, const std::string& token) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = TALMORA_SERVICE_STANDIN_PROGRAM;
    std::string texto = "--texto", token_flag = "--token", text_arg = text, token_arg = token;
    char* argv[] = {program.data(),    texto.data(),     text_arg.data(),
                    token_flag.data(), token_arg.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (FILE* in = ::fdopen(out[0], "r")) {
      char line[256] = {};
      if (std::fgets(line, sizeof line, in)) api_base_ = line;
      std::fclose(in);
    } else {
      ::close(out[0]);
    }
    api_base_.erase(api_base_.find_last_not_of('\n') + 1);
  }
  ~ServiceStandin() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  ServiceStandin(const ServiceStandin&) = delete;
  ServiceStandin& operator=(const ServiceStandin&) = delete;

  const std::string& api_base() const { return api_base_; }

 private:
  pid_t pid_ = -1;
  std::string api_base_;
};

// The bubble: the visible 420 × 76 window of the program; empty when it is not shown.
std::string bubble_window() {
  std::istringstream ids(command_output("xdotool search --onlyvisible --name '^Norquill$'"));
  for (std::string id; std::getline(ids, id);) {
    auto g = window_geometry(id);
    if (g["WIDTH"] == 420 && g["HEIGHT"] == 76) return id;
  }
  return "";
}

std::string one_line(std::string s) {
  s.erase(s.find_last_not_of('\n') + 1);
  return s;
}

void screenshot(const std::string& name) {
  (void)std::system(("import -window root '" TALMORA_SHOT_DIR "/" + name + ".png'").c_str());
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
    fs::remove_all(home_);
    const fs::path account_dir = home_ / "config" / "com.norquill.app";
    fs::create_directories(account_dir);
    const std::string token = "prueba-" + std::to_string(::getpid());
    std::ofstream(account_dir / "cuenta.json")
        << R"({"usuario": "prueba@norquill.example", "token": ")" << token << "\"}\n";
    fs::permissions(account_dir / "cuenta.json", fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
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

  // Through the wizard by mouse, at the places of its 1100 × 720 page: "Continuar" three
  // times, "Derecho", "Continuar", then a click into the test box.
  const std::string window = main_window_id();
  ASSERT_FALSE(window.empty());
  auto click = [&](int x, int y) {
    ASSERT_EQ(std::system(("xdotool windowactivate --sync " + window + " mousemove --window " +
                           window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1")
                              .c_str()),
              0);
    base::system_clock().sleep_for(std::chrono::milliseconds(1500));
  };
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(click(1002, 684));
  ASSERT_NO_FATAL_FAILURE(click(123, 363));
  ASSERT_NO_FATAL_FAILURE(click(1002, 684));
  ASSERT_NO_FATAL_FAILURE(click(409, 420));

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
