// The components' download as a new user meets it: norquill-standin started against
// the service stand-in while its component list fails, the screens showing the failure
// with "Reintentar"; the list then served, "Reintentar" pressed, the download followed
// to its end, and a recording transcribed with its speakers told apart.

#include <atspi/atspi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/desktop_support.hpp"
#include "page_driver.hpp"
#include "spawned_program.hpp"
#include "talmora/desktop/settings/user_files.hpp"
#include "talmora/tools/standin_components.hpp"
#include "two_speaker_recording.hpp"
#include "xdnd_source.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using platform::testing::eventually;

constexpr char kUser[] = "prueba@norquill.example";
constexpr char kReply[] = "Buenos días, doctora.";

// Every name and text of the accessible tree of the process's windows, one a line:
// what the page shows, as a screen reader reads it.
std::string page_text(pid_t pid) {
  std::string out;
  auto walk = [&out](auto& self, AtspiAccessible* node, int depth) -> void {
    if (!node || depth > 80) return;
    if (gchar* name = atspi_accessible_get_name(node, nullptr)) {
      if (*name) out.append(name).push_back('\n');
      g_free(name);
    }
    if (AtspiText* text = atspi_accessible_get_text_iface(node)) {
      const gint count = atspi_text_get_character_count(text, nullptr);
      if (gchar* chars = atspi_text_get_text(text, 0, count, nullptr)) {
        if (*chars) out.append(chars).push_back('\n');
        g_free(chars);
      }
      g_object_unref(text);
    }
    const gint children = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < children; ++i) {
      AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
      self(self, child, depth + 1);
      if (child) g_object_unref(child);
    }
  };
  AtspiAccessible* desktop = atspi_get_desktop(0);
  const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
  for (gint i = 0; i < apps; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
    if (app && static_cast<pid_t>(atspi_accessible_get_process_id(app, nullptr)) == pid) {
      walk(walk, app, 0);
    }
    if (app) g_object_unref(app);
  }
  g_object_unref(desktop);
  return out;
}

class ComponentDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    TALMORA_REQUIRE_DESKTOP();
    home_ = fs::temp_directory_path() / ("norquill-componentes-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    write_user_files();

    standin_ = tools::standin_with_build_key();
    ASSERT_TRUE(standin_) << "the build folder's stand-in key could not be read";
    standin_->set_expected_token(token_);
    for (int i = 0; i < 200; ++i) {
      standin_->push_transcription_reply(tools::ServiceStandin::TranscriptionReply::text(kReply));
    }
    // The list fails first; its components are served all along.
    standin_->set_list_reply(503, "");
    list_ = tools::serve_build_components(*standin_);

    atspi_init();
  }

  void TearDown() override {
    program_.reset();
    standin_.reset();
    fs::remove_all(home_);
  }

  // The throw-away account, and the welcome wizard already done.
  void write_user_files() {
    const fs::path account_dir = home_ / "config" / "com.norquill.app";
    fs::create_directories(account_dir);
    std::ofstream(account_dir / "cuenta.json")
        << R"({"usuario": ")" << kUser << R"(", "token": ")" << token_ << "\"}\n";
    fs::permissions(account_dir / "cuenta.json", fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    const fs::path data = home_ / "data" / "com.norquill.app";
    fs::create_directories(data / "cuentas" / account_key(kUser));
    std::ofstream(data / "settings.json") << R"({"specialty": "medicina", "onboarded": true})";
    std::ofstream(data / "cuentas" / account_key(kUser) / "preferencias.json")
        << R"({"specialty": "medicina", "onboarded": true})";
  }

  void start_program() {
    program_ = std::make_unique<test_support::SpawnedProgram>(
        std::vector<std::string>{TALMORA_NORQUILL_STANDIN_PROGRAM},
        test_support::program_environment(home_, standin_->api_base()), home_ / "stderr.txt");
    ASSERT_GT(program_->pid(), 0);
    window_ = test_support::main_window_id();
    ASSERT_FALSE(window_.empty()) << "the main window never showed";
    page_ = std::make_unique<test_support::PageDriver>(program_->pid());
  }

  // Waits until the page shows `text`; false (with what it shows) when it never does.
  ::testing::AssertionResult shows(const std::string& text,
                                   std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::string seen;
    if (eventually(
            [&] { return (seen = page_text(program_->pid())).find(text) != std::string::npos; },
            limit)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "never shown: " << text << "\nthe page shows:\n"
                                         << seen;
  }

  static void screenshot(const std::string& name) {
    (void)std::system(("import -window root '" TALMORA_SHOT_DIR "/" + name + ".png'").c_str());
  }

  fs::path home_;
  const std::string token_ = "prueba-" + std::to_string(::getpid());
  std::unique_ptr<tools::ServiceStandin> standin_;
  std::string list_;
  std::unique_ptr<test_support::SpawnedProgram> program_;
  std::unique_ptr<test_support::PageDriver> page_;
  std::string window_;
};

TEST_F(ComponentDownload, FailsVisiblyThenReintentarDownloadsWithProgressAndSpeakersWork) {
  ASSERT_NO_FATAL_FAILURE(start_program());

  // The list answers 503: Inicio, then Grabaciones, say so and when it is tried again.
  EXPECT_TRUE(shows("Tildes por contexto: no se pudo descargar"));
  ASSERT_TRUE(page_->click(ATSPI_ROLE_PUSH_BUTTON, "Grabaciones"));
  EXPECT_TRUE(shows("No se pudo descargar los modelos de voces"));
  EXPECT_TRUE(shows("Próximo intento a las"));
  EXPECT_TRUE(shows("Reintentar"));
  screenshot("componentes-fallidos");
  EXPECT_EQ(standin_->list_requests(), 1u);
  EXPECT_EQ(standin_->file_requests(), 0u);

  // The list is served now; "Reintentar" asks for it at once, long before the next
  // attempt, and the download is followed.
  standin_->set_list(list_);
  ASSERT_TRUE(page_->click(ATSPI_ROLE_PUSH_BUTTON, "Reintentar"));
  EXPECT_TRUE(eventually([&] { return standin_->list_requests() >= 2; }, std::chrono::seconds(5)))
      << "Reintentar asked for nothing";
  EXPECT_TRUE(shows("de 8 MB"));
  screenshot("componentes-descargando");

  // Both components installed, checked by their digests: the failure and the
  // progress are gone.
  const fs::path components = home_ / "data" / "com.norquill.app" / "componentes";
  EXPECT_TRUE(eventually(
      [&] {
        return fs::exists(components / "hablantes" / "prueba" / ".listo") &&
               fs::exists(components / "languagetool" / "prueba" / ".listo");
      },
      std::chrono::seconds(60)));
  EXPECT_TRUE(eventually(
      [&] {
        const std::string text = page_text(program_->pid());
        return text.find("No se pudo descargar") == std::string::npos &&
               text.find("de 8 MB") == std::string::npos;
      },
      std::chrono::seconds(10)))
      << page_text(program_->pid());

  // A recording dropped onto Grabaciones is transcribed with "Identificar quién habla"
  // as it came checked: the transcript has two speakers.
  const fs::path recording =
      test_support::make_two_speaker_recording(home_ / "grabacion", 40, true).path;
  ASSERT_FALSE(recording.empty()) << "espeak-ng could not make the recording";
  auto g = platform::testing::window_geometry(window_);
  ASSERT_TRUE(test_support::xdnd_drop(std::stoul(window_), g["X"] + g["WIDTH"] / 2,
                                      g["Y"] + g["HEIGHT"] / 2, {recording.string()}));
  EXPECT_TRUE(shows("«audiencia.wav»: ", std::chrono::seconds(120)));
  EXPECT_TRUE(shows("2 personas."));
  EXPECT_TRUE(shows(kReply));
  screenshot("transcripcion-con-hablantes");
  EXPECT_FALSE(standin_->transcription_requests().empty());
}

}  // namespace
}  // namespace talmora::desktop
