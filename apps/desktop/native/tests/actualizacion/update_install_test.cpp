/*
 * Drives install_update from a pending release to the restart hook, with a loopback server in
 * place of the service and hooks in place of the program around it. A test offers a signed
 * release, adjusts the server or a hook, runs the installation and then looks at the returned
 * error, the status, the pending release and the events. Success consumes the pending release; the
 * failures tested with a release on offer leave it for another attempt. Time is a manual clock, so
 * long waits cost no real time.
 */
#include "talmora/desktop/actualizacion/update_install.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "minisign_fixture.hpp"
#include "package_builder.hpp"
#include "talmora/base/clock.hpp"
#include "talmora/desktop/actualizacion/package_download.hpp"
#include "talmora/desktop/actualizacion/package_install.hpp"
#include "update_events.hpp"
#include "update_server.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using test_support::MinisignTool;
using test_support::program_package;
using test_support::UpdateEvents;
using test_support::UpdateServer;

// Sleeps return at once after moving the time on; each sleep is recorded.
class AutoClock final : public base::ManualClock {
 public:
  bool sleep_for(Duration d, std::stop_token stop = {}) override {
    // A requested stop wins: the result is false, and neither the count nor the time moves.
    if (stop.stop_requested()) return false;
    sleeps.fetch_add(1);
    advance(d);
    return true;
  }
  std::atomic<int> sleeps{0};
};

class UpdateInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MinisignTool::available()) GTEST_SKIP() << "minisign is not installed";
    app_.events = &events_;
    app_.clock = &clock_;
    config_.api_base = server_.api_base();
    config_.running_version = "0.1.0";
    config_.public_key = tool_.make_key("updates");
    updates_ = std::make_unique<Updates>(app_, config_);
    package_ = program_package("0.2.0");
    server_.serve_package(package_);
    hooks_.install = [this](std::string_view bytes, std::string_view version) {
      installed_bytes_ = std::string(bytes);
      installed_version_ = std::string(version);
      // Counted at the moment of the hook, so a test can tell whether an event came after it.
      events_at_install_ = events_.events().size();
      return base::Status{};
    };
    hooks_.restart = [this] { ++restarts_; };
    std::string pattern = (fs::temp_directory_path() / "norquill-descarga-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    hooks_.installation_folder = [this]() -> base::Result<fs::path> { return folder_; };
  }
  void TearDown() override {
    // After a skipped SetUp folder_ is still empty, and there is nothing to remove.
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  // What the installation left in its folder.
  std::vector<std::string> left_in_folder() const {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder_)) {
      names.push_back(item.path().filename().string());
    }
    return names;
  }

  // Puts updates_ in the state a successful check leaves, a pending release plus the available
  // status, without asking the service.
  void offer(const std::string& signature) {
    updates_->put_pending({"0.2.0", "Notas", server_.package_url(), signature});
    updates_->set_status(UpdateAvailable{"0.2.0", "Notas"});
  }

  MinisignTool tool_;
  UpdateServer server_;
  UpdateEvents events_;
  AutoClock clock_;
  App app_;
  UpdaterConfig config_;
  // Declared after the sink, clock and app it works with, so it is destroyed before them.
  std::unique_ptr<Updates> updates_;
  std::string package_;
  UpdateInstallHooks hooks_;
  std::string installed_bytes_, installed_version_;
  size_t events_at_install_ = 0;
  int restarts_ = 0;
  fs::path folder_;
};

TEST_F(UpdateInstallTest, DownloadsVerifiesWaitsForWorkThenInstallsAndRestarts) {
  offer(tool_.sign("updates", package_));
  int busy_answers = 3;
  // Starting from 3, the answers are true, true, true, false; that gives the three sleeps expected
  // below.
  hooks_.work_running = [&] { return busy_answers-- > 0; };

  ASSERT_TRUE(install_update(*updates_, hooks_));

  EXPECT_EQ(installed_bytes_, package_);
  EXPECT_EQ(installed_version_, "0.2.0");
  EXPECT_EQ(restarts_, 1);
  EXPECT_EQ(clock_.sleeps.load(), 3);
  auto events = events_.events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.back(), R"({"kind":"installing"})");
  // Equal counts mean that "installing" was reported before the install hook ran and nothing was
  // reported after it.
  EXPECT_EQ(events_at_install_, events.size());
  const std::string last_progress = R"({"kind":"downloading","done":)" +
                                    std::to_string(package_.size()) + R"(,"total":)" +
                                    std::to_string(package_.size()) + "}";
  EXPECT_EQ(events[events.size() - 2], last_progress);
  EXPECT_FALSE(updates_->pending());
}

TEST_F(UpdateInstallTest, WithoutALengthTheTotalStaysZero) {
  package_ = test_support::build_package(
      {{test_support::PackageEntry::Kind::kFile, "VERSION", "0.2.0"},
       {test_support::PackageEntry::Kind::kFile, "datos", std::string(20000, 'x')}});
  // Without a Content-Length the client cannot know the size in advance, and progress reports 0 as
  // the total.
  server_.serve_package(package_, /*send_length=*/false);
  offer(tool_.sign("updates", package_));
  ASSERT_TRUE(install_update(*updates_, hooks_));
  auto events = events_.events();
  int progress = 0;
  for (const auto& e : events) {
    if (e.find("downloading") == std::string::npos) continue;
    ++progress;
    EXPECT_NE(e.find(R"("total":0})"), std::string::npos) << e;
  }
  // The loop also passes when there is no progress event, so at least one is required.
  EXPECT_GE(progress, 1);
}

TEST_F(UpdateInstallTest, FailuresKeepTheReleaseForAnotherAttempt) {
  struct Case {
    const char* name;
    int package_status;
    bool bad_signature;
    std::string detail;
  };
  const Case cases[] = {
      {"refused download", 404, false, "el servidor respondió con el error 404"},
      {"signature of other bytes", 200, true, "la firma no corresponde al paquete"},
  };
  for (const auto& c : cases) {
    server_.serve_package(package_, true, c.package_status);
    // Signing one extra byte gives a genuine signature of different content: the download succeeds
    // and the verification has to refuse it. The 404 case carries a good signature, so only the
    // download can fail.
    offer(tool_.sign("updates", c.bad_signature ? package_ + "x" : package_));
    auto result = install_update(*updates_, hooks_);
    std::string text =
        "No se pudo instalar la actualización (" + c.detail + "). Puede intentarlo de nuevo.";
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message, text) << c.name;
    EXPECT_EQ(updates_->status(), UpdateStatus{UpdateFailed{text}}) << c.name;
    ASSERT_TRUE(updates_->pending()) << c.name;
    EXPECT_EQ(updates_->pending()->version, "0.2.0") << c.name;
    EXPECT_EQ(restarts_, 0) << c.name;
  }
  // The same release downloads again and installs.
  int downloads = server_.downloads();
  server_.serve_package(package_);
  // Only the release is put back; the status still says failed from the last case, and the
  // installation starts from there.
  updates_->put_pending({"0.2.0", "", server_.package_url(), tool_.sign("updates", package_)});
  ASSERT_TRUE(install_update(*updates_, hooks_));
  EXPECT_EQ(server_.downloads(), downloads + 1);
}

TEST_F(UpdateInstallTest, NothingPendingOrUnsavedWorkIsRefusedBeforeAnyDownload) {
  auto none = install_update(*updates_, hooks_);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "No hay una actualización pendiente.");
  EXPECT_EQ(updates_->status(), UpdateStatus{UpdateUpToDate{}});

  offer(tool_.sign("updates", package_));
  hooks_.unsaved_work = [] { return true; };
  auto unsaved = install_update(*updates_, hooks_);
  ASSERT_FALSE(unsaved);
  EXPECT_EQ(unsaved.error().message, std::string(kUnsavedWorkText));
  EXPECT_TRUE(updates_->pending());
  EXPECT_EQ(server_.downloads(), 0);
}

TEST_F(UpdateInstallTest, InstallsIntoTheVersionsFolderEndToEndAndClearsACrashsLeftovers) {
  const fs::path prefix = folder_;
  ASSERT_TRUE(install_package(program_package("0.1.0"), "0.1.0", "0.0.1", prefix));
  // What a crash in an earlier installation left: an unpacking folder, the new link
  // not yet switched, a partial download.
  fs::create_directories(prefix / ".actualizacion-Ab12Cd" / "bin");
  std::ofstream(prefix / ".actualizacion-Ab12Cd" / "bin" / "norquill") << "a medias";
  // This name has no random part, unlike the other two leftovers, so making the link again would
  // fail with EEXIST while the old one is there.
  fs::create_symlink("versions/0.1.0", prefix / ".current.nuevo");
  std::ofstream(prefix / ".descarga-Zz9Yy8") << "a medias";
  hooks_.install = [&](std::string_view bytes, std::string_view version) {
    return install_package(bytes, version, "0.1.0", prefix);
  };
  offer(tool_.sign("updates", package_));
  ASSERT_TRUE(install_update(*updates_, hooks_));
  EXPECT_EQ(fs::read_symlink(prefix / "current"), fs::path("versions/0.2.0"));
  EXPECT_TRUE(fs::exists(prefix / "versions/0.1.0/bin/norquill"));
  std::vector<std::string> left = left_in_folder();
  std::sort(left.begin(), left.end());
  // Exactly two names: the three leftovers are gone, and so are the temporary files of this
  // installation.
  EXPECT_EQ(left, (std::vector<std::string>{"current", "versions"}));
}

TEST_F(UpdateInstallTest, ACopyThatCannotUpdateItselfSaysSoBeforeAnyDownload) {
  hooks_.installation_folder = []() -> base::Result<fs::path> {
    return base::error(std::string(kNotSelfUpdatingText));
  };
  offer(tool_.sign("updates", package_));
  auto refused = install_update(*updates_, hooks_);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, kNotSelfUpdatingText);
  // The status carries the hook's text as it is, without the frame that download and signature
  // failures get.
  EXPECT_EQ(updates_->status(), UpdateStatus{UpdateFailed{std::string(kNotSelfUpdatingText)}});
  EXPECT_TRUE(updates_->pending());
  EXPECT_EQ(server_.downloads(), 0);
}

// Servers that would hold the installation, or the program's memory, for ever.
TEST_F(UpdateInstallTest, HostileServersFailTheDownloadAndLeaveNoFile) {
  struct Case {
    const char* name;
    std::size_t sent;       // bytes sent before the silence
    std::size_t announced;  // Content-Length
    // Runs on the peer thread once the first bytes are out; null where the announced length alone
    // must end the download.
    std::function<void(std::stop_source&)> then;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"silent after its first bytes", 1000, package_.size(),
       [this](std::stop_source&) {
         // Silence is measured on the app's clock, so one jump past the limit is enough.
         clock_.advance(kDownloadSilenceLimit + std::chrono::seconds(1));
       },
       "el servidor tardó demasiado en responder"},
      {"silent, not yet a minute, then the program quits", 1000, package_.size(),
       [this](std::stop_source& stop) {
         // One second short of the limit, so the silence cannot end the download and the error has
         // to come from the stop.
         clock_.advance(kDownloadSilenceLimit - std::chrono::seconds(1));
         stop.request_stop();
       },
       "se canceló"},
      {"announces more than the limit", 1000, kMaxUpdatePackageBytes + 1, nullptr,
       "el paquete supera el tamaño máximo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.stall_package(package_, c.sent, c.announced);
    offer(tool_.sign("updates", package_));
    std::stop_source stop;
    // Declared after stop, so the jthread joins before the stop source it uses is destroyed.
    std::jthread peer([&] {
      // A case without an action can leave the server's stall permit untaken, and a later
      // wait_for_stall would accept it at once, so such a case belongs last.
      if (!c.then) return;
      ASSERT_TRUE(server_.wait_for_stall());
      // The server signals when it has written the bytes, not when the client has read them. The
      // pause lets the client catch up, so that the clock jump counts as silence after data.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      c.then(stop);
    });
    const auto started = std::chrono::steady_clock::now();
    auto result = install_update(*updates_, hooks_, stop.get_token());
    // Real time: the limit passes on the manual clock, so a run this long would mean that the
    // installation is really waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, install_failure_text(c.detail));
    EXPECT_TRUE(updates_->pending());
    EXPECT_TRUE(left_in_folder().empty());
    EXPECT_EQ(restarts_, 0);
  }
}

}  // namespace
}  // namespace talmora::desktop
