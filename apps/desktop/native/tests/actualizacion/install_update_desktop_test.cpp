// A user's whole road with the package that CPack made: the first installation with
// its documented command, the start from the menu entry, an update from a loopback
// stand-in accepted in the page, the restart as the new version from `current`, an
// orderly end on SIGTERM and the uninstallation.
//
// The program in the packages is this build's, made with the test key (the build
// setting TALMORA_UPDATE_PUBLIC_KEY); versions A and B are the same binary tree with
// another VERSION, which is where an installed program reads its version.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "../shell/spawned_program.hpp"
#include "desktop/desktop_support.hpp"
#include "talmora/base/crypto.hpp"
#include "update_server.hpp"

extern char** environ;

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using platform::testing::eventually;

// The update card's "Actualizar ahora" on the home screen, in the main window's
// 1100 × 720 client area (under the fonts of the test session).
constexpr char kUpdateButtonPlace[] = "964 434";

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int run(const std::string& command) {
  return std::system(command.c_str());
}

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    ::pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Every path below the folder, for "nothing left" comparisons.
std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); ++it) {
    out.insert(fs::relative(it->path(), root).string());
  }
  return out;
}

// The package of this build with the test program as bin/norquill and `version` in
// VERSION, packed as CPack packs it.
fs::path repackage(const fs::path& work, const std::string& version) {
  fs::path package;
  for (const auto& item : fs::directory_iterator(TALMORA_UPDATE_PACKAGE_DIR)) {
    if (item.path().string().ends_with(".tar.gz")) package = item.path();
  }
  if (package.empty()) return {};
  const fs::path tree_dir = work / ("arbol-" + version);
  fs::create_directories(tree_dir);
  if (run("tar -xzf " + quoted(package) + " -C " + quoted(tree_dir)) != 0) return {};
  fs::copy_file(TALMORA_UPDATE_TEST_PROGRAM, tree_dir / "bin" / "norquill",
                fs::copy_options::overwrite_existing);
  std::ofstream(tree_dir / "VERSION", std::ios::trunc) << version << "\n";
  const fs::path out = work / ("norquill-" + version + "-Linux.tar.gz");
  // Top-level names without "./", as CPack writes them.
  if (run("cd " + quoted(tree_dir) + " && tar -czf " + quoted(out) + " $(ls -A)") != 0) return {};
  fs::remove_all(tree_dir);
  return out;
}

TEST(InstalledProgram, InstallsFromThePackageUpdatesItselfInThePageAndUninstalls) {
  TALMORA_REQUIRE_DESKTOP();
  const fs::path work =
      fs::temp_directory_path() / ("norquill-instalacion-" + std::to_string(::getpid()));
  fs::remove_all(work);
  const fs::path home = work / "casa";
  const fs::path runtime = work / "runtime";
  fs::create_directories(home);
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  const fs::path package_a = repackage(work, TALMORA_PROJECT_VERSION);
  const fs::path package_b = repackage(work, "99.0.0");
  ASSERT_FALSE(package_a.empty() || package_b.empty())
      << "no package in " TALMORA_UPDATE_PACKAGE_DIR;
  // The user has the settings of a finished welcome; their data must survive it all.
  const fs::path data = home / ".local/share/com.norquill.app";
  fs::create_directories(data);
  std::ofstream(data / "settings.json") << R"({"onboarded": true, "advancedSpelling": false})";
  fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(data / "settings.json", fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace);
  const std::set<std::string> home_before = tree(home);

  // The first installation: the one command of the README, run in the download folder.
  const std::string environment = "env -i HOME=" + quoted(home) + " PATH=/usr/bin:/bin ";
  ASSERT_EQ(run("cd " + quoted(work) + " && " + environment + "sh -c \"tar -xzOf " +
                package_a.filename().string() + " share/norquill/instalar | sh -s -- " +
                package_a.filename().string() + "\""),
            0);
  const fs::path prefix = home / ".local/opt/norquill";
  EXPECT_EQ(fs::read_symlink(prefix / "current"), fs::path("versions") / TALMORA_PROJECT_VERSION);
  const fs::path entry = home / ".local/share/applications/norquill.desktop";
  const std::string entry_text = read_all(entry);
  const std::string exec_line = "Exec=\"" + (prefix / "current/bin/norquill").string() + "\"";
  ASSERT_NE(entry_text.find(exec_line + "\n"), std::string::npos) << entry_text;
  const fs::path icon = home / ".local/share/icons/hicolor/48x48/apps/norquill.png";
  EXPECT_EQ(fs::read_symlink(icon), prefix / "current/share/icons/hicolor/48x48/apps/norquill.png");
  EXPECT_TRUE(fs::exists(icon));

  // The update stand-in offers B, signed with the test key.
  test_support::UpdateServer server;
  const std::string bytes_b = read_all(package_b);
  ASSERT_EQ(run("minisign -S -W -s " TALMORA_UPDATE_TEST_KEY_DIR "/prueba.sec -m " +
                quoted(package_b) + " -x " + quoted(work / "b.sig") + " >/dev/null"),
            0);
  server.serve_package(bytes_b);
  server.answer_query(200, R"({"version":"99.0.0","notes":"","url":")" + server.package_url() +
                               R"(","signature":")" +
                               base::base64_encode(read_all(work / "b.sig")) + R"("})");

  // Started as the menu starts it: the entry's command, in the user's session.
  std::vector<std::string> env = {
      "HOME=" + home.string(),
      "PATH=/usr/bin:/bin",
      "XDG_RUNTIME_DIR=" + runtime.string(),
      "TALMORA_SERVICE_URL=" + server.api_base(),
  };
  // The session, and the sanitizer builds' run-time options (their suppression files).
  for (const char* name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "ASAN_OPTIONS",
                           "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  test_support::SpawnedProgram program({(prefix / "current/bin/norquill").string()}, env);
  ASSERT_GT(program.pid(), 0);
  std::string window;
  ASSERT_TRUE(eventually(
      [&] {
        window = output_of("xdotool search --onlyvisible --name '^Norquill$' | head -n1");
        return !window.empty();
      },
      std::chrono::seconds(60)));
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(program.pid()) + "/exe"),
            prefix / "versions" / TALMORA_PROJECT_VERSION / "bin/norquill");

  // The check a minute after start finds B; the user accepts it on the home screen.
  ASSERT_TRUE(eventually([&] { return !server.queries().empty(); }, std::chrono::seconds(90)))
      << "the program never asked for an update";
  ASSERT_TRUE(eventually(
      [&] {
        run("xdotool windowactivate --sync " + window + " mousemove --window " + window + " " +
            kUpdateButtonPlace + " click 1");
        return eventually([&] { return server.downloads() > 0; }, std::chrono::seconds(2));
      },
      std::chrono::seconds(30)))
      << "the update was never accepted";

  // The program restarts in place as B, from `current`.
  EXPECT_TRUE(eventually(
      [&] {
        std::error_code ec;
        return fs::read_symlink("/proc/" + std::to_string(program.pid()) + "/exe", ec) ==
               prefix / "versions/99.0.0/bin/norquill";
      },
      std::chrono::seconds(60)));
  EXPECT_EQ(fs::read_symlink(prefix / "current"), fs::path("versions/99.0.0"));
  EXPECT_TRUE(eventually(
      [&] { return !output_of("xdotool search --onlyvisible --name '^Norquill$'").empty(); },
      std::chrono::seconds(60)));

  // SIGTERM ends it the orderly way, with exit code 0.
  ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
  EXPECT_EQ(program.wait(std::chrono::seconds(20)), 0);

  // What the program keeps of the user's is theirs alone.
  for (const fs::path& folder : {data, home / ".cache"}) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_symlink()) continue;
      const auto others =
          it->status().permissions() & (fs::perms::group_all | fs::perms::others_all);
      EXPECT_EQ(others, fs::perms::none) << it->path();
    }
  }

  // The uninstallation, with the command the installation printed, leaves the home
  // as it was: the user's data and nothing else.
  ASSERT_EQ(run(environment + "sh " + quoted(prefix / "current/share/norquill/instalar") +
                " --desinstalar"),
            0);
  std::set<std::string> left = tree(home);
  std::set<std::string> new_paths;
  for (const auto& path : left) {
    if (!home_before.count(path) && !path.starts_with(".local/share/com.norquill.app") &&
        !path.starts_with(".config/com.norquill.app") && !path.starts_with(".cache")) {
      new_paths.insert(path);
    }
  }
  EXPECT_EQ(new_paths, std::set<std::string>{});
  EXPECT_TRUE(fs::exists(data / "settings.json"));
  fs::remove_all(work);
}

}  // namespace
}  // namespace talmora::desktop
