// The update path with a real package of this build, as CPack made it: served by the
// update stand-in, checked with a minisign key made now, installed into a fresh prefix.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "minisign_fixture.hpp"
#include "talmora/base/clock.hpp"
#include "talmora/desktop/actualizacion/package_install.hpp"
#include "talmora/desktop/actualizacion/update_install.hpp"
#include "update_events.hpp"
#include "update_server.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(UpdatePackage, TheBuiltPackageInstallsAsANewVersion) {
  if (!test_support::MinisignTool::available()) GTEST_SKIP() << "minisign is not installed";
  fs::path package_file;
  // Without a break the last .tar.gz visited wins, and directory order is unspecified, so the
  // choice is only definite with one package there.
  for (const auto& item : fs::directory_iterator(TALMORA_UPDATE_PACKAGE_DIR)) {
    if (item.path().string().ends_with(".tar.gz")) package_file = item.path();
  }
  ASSERT_FALSE(package_file.empty()) << "no package in " << TALMORA_UPDATE_PACKAGE_DIR;
  std::string package = read_all(package_file);

  test_support::MinisignTool tool;
  test_support::UpdateServer server;
  test_support::UpdateEvents events;
  // Nothing here moves this clock: no hook reports running work, so the installation has no work
  // to sleep for.
  base::ManualClock clock;
  App app;
  app.events = &events;
  app.clock = &clock;
  UpdaterConfig config;
  config.api_base = server.api_base();
  // Has to be lower than the project version, or the check would not count the built package as
  // newer.
  config.running_version = "0.0.1";
  config.public_key = tool.make_key("updates");
  Updates updates(app, config);

  server.serve_package(package);
  // A minisign signature is several lines of text, and a JSON string cannot hold raw line breaks,
  // so the answer carries it in base64. The version macro is a string literal and joins its
  // neighbours at compile time.
  server.answer_query(200, R"({"version":")" TALMORA_PROJECT_VERSION R"(","url":")" +
                               server.package_url() + R"(","signature":")" +
                               base::base64_encode(tool.sign("updates", package)) + R"("})");
  updates.check_for_update();
  ASSERT_TRUE(updates.pending());

  std::string pattern = (fs::temp_directory_path() / "norquill-prefix-XXXXXX").string();
  fs::path prefix = ::mkdtemp(pattern.data());
  UpdateInstallHooks hooks;
  hooks.installation_folder = [&]() -> base::Result<fs::path> { return prefix; };
  hooks.install = [&](std::string_view bytes, std::string_view version) {
    // The prefix starts empty, so this install also has to create the versions folder and the
    // link.
    return install_package(bytes, version, config.running_version, prefix);
  };
  int restarts = 0;
  hooks.restart = [&] { ++restarts; };
  auto installed = install_update(updates, hooks);
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(fs::read_symlink(prefix / "current"), fs::path("versions") / TALMORA_PROJECT_VERSION);
  // The packaged VERSION ends in a line break that the announced version lacks, and the two are
  // still accepted as equal.
  EXPECT_EQ(read_all(prefix / "current" / "VERSION"), TALMORA_PROJECT_VERSION "\n");
  EXPECT_EQ(events.events().back(), R"({"kind":"installing"})");
  fs::remove_all(prefix);
}

}  // namespace
}  // namespace talmora::desktop
