// Screens in the real main window, driven by the keyboard: the recordings screen's GTK
// file chooser, cancelled, answers the page with null; a file dragged onto the window by
// another client is transcribed; the dictionary's export is stored by the web view in
// the downloads folder; Tab reaches the voice commands, a screen without controls, and
// the keys scroll it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_support.hpp"
#include "page_shell.hpp"
#include "talmora/desktop/commands/command_router.hpp"
#include "talmora/desktop/config/content_policy.hpp"
#include "talmora/desktop/config/web_assets.hpp"
#include "talmora/platform/linux/linux_backend.hpp"
#include "xdnd_source.hpp"

namespace talmora::desktop {
namespace {

using base::JsonArray;
using base::JsonObject;
using base::JsonValue;
using platform::testing::Mailbox;

struct ScreenEvents {
  std::vector<std::string> calls;
  std::vector<std::string> save_options;    // the options of plugin:dialog|save, as JSON
  std::vector<std::string> recorded_paths;  // the "path" of each start_recording
  std::vector<std::string> dialog_answers;  // what plugin:dialog|open answered, as JSON
};

int run(const std::string& command) {
  return std::system(command.c_str());
}

constexpr char kExport[] =
    "# Diccionario personal: una palabra por l\u00ednea, o \u00abse dice<TAB>se "
    "escribe\u00bb.\nsu luaga\tZuluaga\n";

class ScreensDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TALMORA_REQUIRE_DESKTOP();
    platform::ShellOptions options = test_support::page_shell_options(assets_);
    options.on_invoke = [this](platform::InvokeRequest request, platform::InvokeReply reply) {
      const std::string command = request.command;
      seen_.update([&](std::optional<ScreenEvents>& s) {
        if (!s) s.emplace();
        s->calls.push_back(command);
        if (command == "plugin:dialog|save") {
          const auto* args = request.args.as_object();
          const auto options = args ? base::json_lookup(*args, "options").value : nullptr;
          s->save_options.push_back(options ? base::write_json_compact(*options) : "");
        }
        if (command == "start_recording") {
          const auto* args = request.args.as_object();
          const auto path = args ? base::json_lookup(*args, "path").value : nullptr;
          s->recorded_paths.push_back(path && path->as_string() ? *path->as_string() : "");
        }
      });
      if (command == "plugin:dialog|open") {
        platform::InvokeReply recorded([this, reply](base::Result<JsonValue> answer) {
          const std::string text = answer.ok() ? base::write_json_compact(answer.value()) : "error";
          seen_.update([&](std::optional<ScreenEvents>& s) { s->dialog_answers.push_back(text); });
          reply(std::move(answer));
        });
        (*router_)(std::move(request), std::move(recorded));
        return;
      }
      (*router_)(std::move(request), std::move(reply));
    };
    options.on_file_drop = [this](const std::string& label, platform::FileDropKind kind,
                                  const std::vector<std::string>& paths) {
      router_->file_drop(label, kind, paths);
    };
    auto shell = platform::linux_backend::create_gtk_shell(std::move(options));
    ASSERT_TRUE(shell.ok()) << shell.error().message;
    shell_ = std::move(shell.value());
    test_support::Answers answers = test_support::startup_answers();
    answers.insert({
        {"update_state", JsonObject{{"kind", "upToDate"}}},
        {"components_progress", JsonObject{}},
        {"recording_status", JsonArray{JsonObject{{"kind", "idle"}}, JsonObject{{"kind", "idle"}}}},
        {"long_status", nullptr},
        {"get_dictionary", JsonArray{JsonObject{{"spoken", "su luaga"}, {"written", "Zuluaga"}}}},
        {"dictionary_text", kExport},
        {"start_recording", nullptr},
    });
    for (auto& [command, answer] : answers_of_this_test())
      answers.insert_or_assign(command, answer);
    router_ = std::make_unique<commands::CommandRouter>(access_, *shell_,
                                                        test_support::answer_from(answers));
  }

  // What this test's native side answers besides the common answers.
  virtual test_support::Answers answers_of_this_test() { return {}; }

  // Opens "main" as "Norquill pantallas" and waits until the home screen is drawn.
  void open_main() {
    platform::WindowOptions options;
    options.label = "main";
    options.title = "Norquill pantallas";
    options.inner_size = platform::LogicalSize{1100, 720};
    options.visible = true;
    options.accepts_file_drops = true;
    ASSERT_TRUE(shell_->create_window(options).ok());
    ASSERT_TRUE(called("update_state"));
  }

  // Keyboard only: after the skip link, the sidebar's second button is "Grabaciones".
  // The focus goes to the screen's heading.
  void go_to_recordings() {
    const std::string window =
        "$(xdotool search --sync --onlyvisible --name '^Norquill pantallas$' | tail -1)";
    ASSERT_EQ(run("xdotool windowactivate --sync " + window), 0);
    ASSERT_EQ(run("xdotool key --delay 80 Tab Tab Tab Return"), 0);
    ASSERT_TRUE(called("recording_status"));
  }

  bool called(const std::string& command) {
    auto s = seen_.wait([&](const ScreenEvents& s) {
      return std::find(s.calls.begin(), s.calls.end(), command) != s.calls.end();
    });
    return s && std::find(s->calls.begin(), s->calls.end(), command) != s->calls.end();
  }

  config::WebAssetTable assets_ = config::WebAssetTable::embedded();
  config::CommandAccessTable access_ = config::build_command_access();
  Mailbox<ScreenEvents> seen_;
  std::unique_ptr<commands::CommandRouter> router_;
  std::unique_ptr<platform::Shell> shell_;  // last: destroyed first
};

TEST_F(ScreensDesktopTest, CancelledChooserAnswersNull) {
  ASSERT_NO_FATAL_FAILURE(open_main());
  ASSERT_NO_FATAL_FAILURE(go_to_recordings());
  // The choice card's button is three stops after the heading (the checkbox, the list).
  ASSERT_EQ(run("xdotool key --delay 80 Tab Tab Tab Return"), 0);
  ASSERT_TRUE(called("plugin:dialog|open"));

  // The chooser may show before the window manager lets it take the focus: Escape is
  // pressed only while it is the active window, until the page has its answer.
  const std::string escape =
      "id=$(xdotool search --onlyvisible --name '^Elegir la grabación$' | head -1) && "
      "[ -n \"$id\" ] && xdotool windowactivate --sync \"$id\" && "
      "[ \"$(xdotool getactivewindow)\" = \"$id\" ] && xdotool key Escape";
  std::optional<ScreenEvents> seen;
  ASSERT_TRUE(platform::testing::eventually([&] {
    run(escape);
    seen = seen_.wait([](const ScreenEvents& s) { return !s.dialog_answers.empty(); },
                      std::chrono::seconds(2));
    return seen && !seen->dialog_answers.empty();
  }));
  ASSERT_TRUE(seen);
  ASSERT_EQ(seen->dialog_answers.size(), 1u);
  EXPECT_EQ(seen->dialog_answers.front(), "null");
  // A cancelled chooser starts nothing.
  EXPECT_FALSE(platform::testing::eventually(
      [&] {
        auto now = seen_.wait([](const ScreenEvents&) { return true; });
        return std::count(now->calls.begin(), now->calls.end(), "start_recording") > 0;
      },
      std::chrono::milliseconds(500)));
}

TEST_F(ScreensDesktopTest, AFileDraggedOntoTheRecordingsScreenIsTranscribed) {
  ASSERT_NO_FATAL_FAILURE(open_main());
  const std::filesystem::path recording =
      std::filesystem::temp_directory_path() / ("consulta-" + std::to_string(::getpid()) + ".wav");
  std::ofstream(recording) << "RIFF";
  const std::string window = platform::testing::command_output(
      "xdotool search --sync --onlyvisible --name '^Norquill pantallas$' | tail -1");
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(run("xdotool windowactivate --sync " + window), 0);
  ASSERT_EQ(run("xdotool key --delay 80 Tab Tab Tab Return"), 0);
  ASSERT_TRUE(called("recording_status"));

  auto g = platform::testing::window_geometry(window);
  EXPECT_TRUE(test_support::xdnd_drop(std::stoul(window), g["X"] + g["WIDTH"] / 2,
                                      g["Y"] + g["HEIGHT"] / 2, {recording.string()}));
  auto seen = seen_.wait([](const ScreenEvents& s) { return !s.recorded_paths.empty(); });
  ASSERT_TRUE(seen && !seen->recorded_paths.empty()) << "the page started no recording";
  EXPECT_EQ(seen->recorded_paths.front(), recording.string());
  EXPECT_TRUE(router_->chosen_paths().contains(recording.string(), commands::PathUse::kRead));
  std::filesystem::remove(recording);
}

TEST_F(ScreensDesktopTest, DictionaryExportLandsInDownloads) {
  const char* home = std::getenv("HOME");
  ASSERT_TRUE(home);
  const std::filesystem::path file =
      std::filesystem::path(home) / "Downloads" / "diccionario-personal.txt";
  std::filesystem::remove(file);
  ASSERT_NO_FATAL_FAILURE(open_main());

  // "Diccionario" is the sidebar's third button, after the skip link; "Exportar lista" is
  // five stops after the heading (the last dictation's button, two fields, "Importar lista").
  ASSERT_EQ(run("xdotool windowactivate --sync "
                "$(xdotool search --sync --onlyvisible --name '^Norquill pantallas$' | tail -1)"),
            0);
  ASSERT_EQ(run("xdotool key --delay 80 Tab Tab Tab Tab Return"), 0);
  ASSERT_TRUE(called("get_dictionary"));
  ASSERT_EQ(run("xdotool key --delay 80 Tab Tab Tab Tab Tab Return"), 0);
  ASSERT_TRUE(called("dictionary_text"));

  auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  };
  const std::string expected = "\xEF\xBB\xBF" + std::string(kExport);
  EXPECT_TRUE(platform::testing::eventually([&] { return read(file) == expected; })) << file;

  // A second export keeps the first file and takes the next free name.
  const std::filesystem::path second = file.parent_path() / "diccionario-personal (1).txt";
  std::filesystem::remove(second);
  ASSERT_EQ(run("xdotool key Return"), 0);
  EXPECT_TRUE(platform::testing::eventually([&] { return read(second) == expected; })) << second;
  EXPECT_EQ(read(file), expected);
}

// Grabaciones after the download of the speaker models failed: the failure is drawn
// with "Reintentar" right after the checkbox, and the button asks native code to try
// again.
class FailedDownloadScreensTest : public ScreensDesktopTest {
 protected:
  test_support::Answers answers_of_this_test() override {
    return {{"components_progress",
             JsonObject{{"hablantes", JsonObject{{"kind", "failed"},
                                                 {"reason",
                                                  "El servidor de Norquill respondió con el error "
                                                  "500 al pedir la lista de descargas."},
                                                 {"retryAt", nullptr}}}}},
            {"retry_components", nullptr}};
  }
};

TEST_F(FailedDownloadScreensTest, ReintentarAsksForTheDownloadAgain) {
  ASSERT_NO_FATAL_FAILURE(open_main());
  ASSERT_NO_FATAL_FAILURE(go_to_recordings());
  ASSERT_TRUE(called("components_progress"));
  // After the heading, the checkbox, then "Reintentar".
  ASSERT_EQ(run("xdotool key --delay 80 Tab Tab Return"), 0);
  EXPECT_TRUE(called("retry_components"));
}

// A transcription that failed after an earlier one: the earlier transcript is still
// offered, and saving it opens the dialog in its recording's folder with the proposed
// name.
class KeptTranscriptScreensTest : public ScreensDesktopTest {
 protected:
  test_support::Answers answers_of_this_test() override {
    JsonObject kept{{"kind", "ready"}, {"file", "consulta.final.wav"},
                    {"seconds", 60.0}, {"words", 120},
                    {"speakers", 0},   {"stopped", nullptr},
                    {"done", 60.0},    {"folder", "/tmp/grabaciones"}};
    JsonObject failed{{"kind", "failed"},
                      {"reason",
                       "No se pudieron descargar los modelos para identificar a "
                       "quién habla."},
                      {"kept", kept}};
    return {{"recording_status", JsonArray{failed, JsonObject{{"kind", "idle"}}}},
            {"recording_text", "[00:00:00] Buenos días."}};
  }
};

TEST_F(KeptTranscriptScreensTest, TheEarlierTranscriptIsSavedBesideItsRecording) {
  ASSERT_NO_FATAL_FAILURE(open_main());
  ASSERT_NO_FATAL_FAILURE(go_to_recordings());
  EXPECT_TRUE(called("recording_text")) << "the kept transcript is not previewed";
  // After the heading, the checkbox, the list, "Elegir grabación…", the time option, the
  // preview, "Escribir en el documento", then "Guardar como archivo…".
  ASSERT_EQ(run("xdotool key --delay 80 Tab Tab Tab Tab Tab Tab Tab Return"), 0);
  ASSERT_TRUE(called("plugin:dialog|save"));
  auto seen = seen_.wait([](const ScreenEvents& s) { return !s.save_options.empty(); });
  ASSERT_TRUE(seen && !seen->save_options.empty());
  EXPECT_NE(seen->save_options.front().find(
                R"("defaultPath":"/tmp/grabaciones/consulta.final - transcripción.txt")"),
            std::string::npos)
      << seen->save_options.front();
  const std::string escape =
      "id=$(xdotool search --onlyvisible --name '^Guardar la transcripción$' | head -1) && "
      "[ -n \"$id\" ] && xdotool windowactivate --sync \"$id\" && xdotool key Escape";
  EXPECT_TRUE(platform::testing::eventually([&] { return run(escape) == 0; }));
}

// The voice commands: tables and text, no control. With the list of the shell they run
// past the window's foot.
class VoiceCommandsScreensTest : public ScreensDesktopTest {
 protected:
  test_support::Answers answers_of_this_test() override {
    JsonArray rows;
    for (const char* group : {"Puntuación", "Párrafos", "Números y unidades", "Corrección"}) {
      for (int i = 1; i <= 5; ++i) {
        rows.push_back(JsonObject{{"group", group},
                                  {"say", std::string(group) + " " + std::to_string(i)},
                                  {"writes", std::to_string(i)}});
      }
    }
    return {{"voice_commands", rows}};
  }
};

// What the screen shows of the main area, as a signature of its pixels.
std::string main_area(const std::string& window) {
  auto g = platform::testing::window_geometry(window);
  const std::string crop =
      "700x500+" + std::to_string(g["X"] + 320) + "+" + std::to_string(g["Y"] + 160);
  return platform::testing::command_output("import -window root -crop " + crop +
                                           " png:- | identify -format %# png:-");
}

TEST_F(VoiceCommandsScreensTest, TabReachesTheContentAndTheKeysScrollIt) {
  ASSERT_NO_FATAL_FAILURE(open_main());
  const std::string window = platform::testing::command_output(
      "xdotool search --sync --onlyvisible --name '^Norquill pantallas$' | tail -1");
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(run("xdotool windowactivate --sync " + window), 0);
  // The skip link, then five sections: "Comandos de voz". Its heading takes the focus.
  ASSERT_EQ(run("xdotool key --delay 80 Tab Tab Tab Tab Tab Tab"), 0);
  // Return again on a key press that was lost: the current section's button does nothing.
  ASSERT_TRUE(platform::testing::eventually([&] {
    (void)run("xdotool key Return");
    auto s = seen_.wait(
        [](const ScreenEvents& s) {
          return std::count(s.calls.begin(), s.calls.end(), "voice_commands") > 0;
        },
        std::chrono::seconds(2));
    return s && std::count(s->calls.begin(), s->calls.end(), "voice_commands") > 0;
  }));
  // The content area shows its focus ring (the primary colour, #1b4b8f) along its inner
  // left edge, beside the sidebar (232 px, give or take the frame's offset).
  auto g = platform::testing::window_geometry(window);
  const std::string edge = "import -window root -crop 15x1+" + std::to_string(g["X"] + 226) + "+" +
                           std::to_string(g["Y"] + 400) + " -depth 8 txt:-";
  auto ring_shown = [&] {
    return platform::testing::command_output(edge).find("(27,75,143)") != std::string::npos;
  };
  // From the heading back to the content area, then to the sidebar's last button
  // ("Privacidad"); from there Tab reaches the content again.
  ASSERT_EQ(run("xdotool key shift+Tab"), 0);
  ASSERT_TRUE(platform::testing::eventually(ring_shown));
  ASSERT_EQ(run("xdotool key shift+Tab"), 0);
  ASSERT_TRUE(platform::testing::eventually([&] { return !ring_shown(); }));
  const std::string top = main_area(window);
  ASSERT_EQ(run("xdotool key Tab"), 0);
  EXPECT_TRUE(platform::testing::eventually(ring_shown)) << "Tab did not reach the content";
  ASSERT_EQ(run("xdotool key End"), 0);
  EXPECT_TRUE(platform::testing::eventually([&] { return main_area(window) != top; }))
      << "End did not scroll the voice commands";
  (void)run("import -window root '" TALMORA_SHOT_DIR "/voice-commands-end.png'");
}

}  // namespace
}  // namespace talmora::desktop
