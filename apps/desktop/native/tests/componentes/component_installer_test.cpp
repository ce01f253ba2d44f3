/*
 * Covers the way from a served list to a usable component: choosing the version, downloading,
 * writing the ".listo" marker, pruning old folders and publishing the status. Most tests call
 * install_components or ensure_component directly; the later ones run the installer thread and
 * follow it through statuses and request counts. A fresh Components over the same folder plays the
 * next start of the application: what was recorded in memory is gone, and what is on disk stays.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>

#include "component_fixture.hpp"
#include "talmora/base/child_process.hpp"
#include "talmora/desktop/componentes/component_install.hpp"

namespace talmora::desktop {
namespace {

using namespace std::chrono_literals;
using test_support::ComponentTest;
using test_support::kSupport;
using test_support::ListedComponent;
using test_support::ListedFile;
namespace fs = std::filesystem;

const std::string kNotOffered =
    std::string("No está disponible para descargar. Escriba a ") + kSupport + ".";

// Polls in real time, because the work happens on another thread and the manual clocks do not move
// by themselves. The last call catches a condition that came true during the final sleep.
template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return pred();
}

class InstallerTest : public ComponentTest {
 protected:
  // Three components are listed, but a plain install takes only "languagetool" and "hablantes";
  // "resumen" needs ensure_component. The jar's 70,000 bytes are more than one 64 KiB piece of
  // body.
  const std::vector<ListedComponent> two_ = {
      {"languagetool",
       "6.4",
       {{"jre/bin/javaw.exe", "java launcher", {}, {}},
        {"languagetool/languagetool-server.jar", std::string(70'000, 'j'), {}, {}}}},
      {"hablantes", "2", {{"segmentacion.onnx", "seg", {}, {}}, {"huella.onnx", "voice", {}, {}}}},
      {"resumen", "1", {{"modelo.gguf", "weights", {}, {}}, {"tipo.txt", "qwen", {}, {}}}},
  };
};

TEST_F(InstallerTest, InstallsBothComponentsAndEndsWithThemReady) {
  serve_list(two_);
  ASSERT_TRUE(install_components(app_).ok());
  EXPECT_EQ(get(version_dir("languagetool", "6.4") / "jre" / "bin" / "javaw.exe"), "java launcher");
  EXPECT_EQ(get(version_dir("languagetool", "6.4") / "languagetool" / "languagetool-server.jar"),
            std::string(70'000, 'j'));
  EXPECT_EQ(get(version_dir("hablantes", "2") / "huella.onnx"), "voice");
  // The marker is an empty file, and its presence alone makes the version count as complete.
  EXPECT_EQ(get(version_dir("languagetool", "6.4") / ".listo"), "");
  EXPECT_EQ(get(version_dir("hablantes", "2") / ".listo"), "");
  // "resumen" is only fetched on demand.
  EXPECT_FALSE(fs::exists(components_dir() / "resumen"));
  EXPECT_EQ(ready_component_folder(app_, "languagetool"), version_dir("languagetool", "6.4"));
  // The total of 8 is "seg" plus "voice", 3 + 5 bytes: progress covers the component as a whole,
  // and "ready" comes only after the last byte.
  EXPECT_EQ(sink_.component_events("hablantes"),
            (std::vector<std::string>{R"({"kind":"downloading","done":0,"total":8})",
                                      R"({"kind":"downloading","done":8,"total":8})",
                                      R"({"kind":"ready"})"}));

  // A second run finds ".listo" and fetches nothing.
  std::size_t files_before = standin_.file_requests();
  ASSERT_TRUE(install_components(app_).ok());
  EXPECT_EQ(standin_.file_requests(), files_before);
}

TEST_F(InstallerTest, ListedProgramsAreInstalledExecutableAndNothingElseIs) {
  serve_list({{"languagetool",
               "6.4",
               {{"jre/bin/java", "#!/bin/sh\nexit 0\n", {}, {}, true},
                {"languagetool/languagetool-server.jar", "jar", {}, {}, false}}}});
  // Whatever the umask gives the ".part" files.
  mode_t old_mask = ::umask(077);
  // The umask belongs to the whole process, so the result is kept and the old mask put back before
  // any assertion can leave the test.
  auto installed = install_components(app_);
  ::umask(old_mask);
  ASSERT_TRUE(installed.ok()) << installed.error().message;
  auto mode = [](const fs::path& p) {
    return static_cast<unsigned>(fs::status(p).permissions() & fs::perms::mask);
  };
  fs::path folder = version_dir("languagetool", "6.4");
  // Under this umask new files would get 0600 at most, so the modes 0755 and 0644 have to be set
  // explicitly.
  EXPECT_EQ(mode(folder / "jre" / "bin" / "java"), 0755u);
  EXPECT_EQ(mode(folder / "languagetool" / "languagetool-server.jar"), 0644u);
  // The downloaded launcher starts as it is.
  auto java = base::ChildProcess::start({folder / "jre" / "bin" / "java", {}, {}});
  ASSERT_TRUE(java.ok()) << java.error().message;
  auto ended = java->wait();
  ASSERT_TRUE(ended.ok());
  EXPECT_EQ(ended->code, 0);
}

TEST_F(InstallerTest, ANewerVersionWaitsForTheNextStartAndOldOnesArePruned) {
  fs::path old_folder = version_dir("languagetool", "6.3");
  put(old_folder / ".listo", "");
  put(version_dir("languagetool", "6.0") / ".listo", "");
  // The marker is dated back an hour, so 6.0 is older than 6.3 by its time as well as by its
  // number.
  fs::last_write_time(version_dir("languagetool", "6.0") / ".listo",
                      fs::file_time_type::clock::now() - 1h);
  // Records 6.3 as the folder in use in this run, which is what protects it from the pruning
  // below.
  mark_component_ready(app_, "languagetool", old_folder);
  serve_list(two_);
  ASSERT_TRUE(install_components(app_).ok());
  // The folder in use stays recorded and on disk; the new one is complete beside it.
  EXPECT_EQ(recorded_component_folder(app_, "languagetool"), old_folder);
  EXPECT_TRUE(fs::exists(old_folder / ".listo"));
  EXPECT_TRUE(fs::exists(version_dir("languagetool", "6.4") / ".listo"));
  // 6.0 is neither in use nor the listed version, so it goes.
  EXPECT_FALSE(fs::exists(version_dir("languagetool", "6.0")));
  EXPECT_EQ(status_of("languagetool"), R"({"kind":"ready"})");

  // The next run takes the newest complete version and the next install prunes the old.
  components_ = std::make_unique<Components>(components_->service());
  app_.components = components_.get();
  fs::last_write_time(old_folder / ".listo", fs::file_time_type::clock::now() - 1h);
  EXPECT_EQ(ready_component_folder(app_, "languagetool"), version_dir("languagetool", "6.4"));
  // Recording 6.4 as the folder in use takes the protection from 6.3, and the next install can
  // delete it.
  mark_component_ready(app_, "languagetool", version_dir("languagetool", "6.4"));
  ASSERT_TRUE(install_components(app_).ok());
  EXPECT_FALSE(fs::exists(old_folder));
}

TEST_F(InstallerTest, AReplayedOlderListNeitherReplacesNorDeletesTheInstalledVersion) {
  // The pair 10.0 and 9.5 shows that versions are compared by number: as plain text, "9.5" would
  // sort after "10.0".
  const ListedComponent newer = {"languagetool", "10.0", {{"server.jar", "new", {}, {}}}};
  const ListedComponent older = {"languagetool", "9.5", {{"server.jar", "old", {}, {}}}};
  serve_list({newer});
  ASSERT_TRUE(install_components(app_).ok());
  // The older list is validly signed too; it comes back in this run and the next.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    serve_list({older});
    std::size_t files_before = standin_.file_requests();
    ::testing::internal::CaptureStderr();
    auto installed = install_components(app_);
    // Ends the capture before the first assertion, so a failure below is printed as usual and the
    // log can go with it.
    std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(installed.ok()) << installed.error().message;
    // The older list is passed over before any file is requested, and the run still counts as a
    // success.
    EXPECT_EQ(standin_.file_requests(), files_before);
    EXPECT_FALSE(fs::exists(version_dir("languagetool", "9.5")));
    EXPECT_EQ(get(version_dir("languagetool", "10.0") / "server.jar"), "new");
    EXPECT_EQ(ready_component_folder(app_, "languagetool"), version_dir("languagetool", "10.0"));
    EXPECT_EQ(status_of("languagetool"), R"({"kind":"ready"})");
    // The version passed over has to be named in the log, since nothing else shows that it was
    // offered.
    EXPECT_NE(log.find("languagetool 9.5"), std::string::npos) << log;

    // The second round starts without the memory of the first, so it is the version on disk that
    // holds the older list back.
    components_ = std::make_unique<Components>(components_->service());
    app_.components = components_.get();
  }
  // A higher version still comes in beside it.
  serve_list({{"languagetool", "10.1", {{"server.jar", "newest", {}, {}}}}});
  ASSERT_TRUE(install_components(app_).ok());
  EXPECT_EQ(get(version_dir("languagetool", "10.1") / "server.jar"), "newest");
}

TEST_F(InstallerTest, AComponentTheListLacksIsSettledAsUnavailable) {
  serve_list({two_[0]});
  // Starts with a value, so that nullopt afterwards can only come from wait_for_component.
  std::optional<fs::path> waited = fs::path("unset");
  std::jthread waiter([&] { waited = wait_for_component(app_, "hablantes"); });
  ASSERT_TRUE(install_components(app_).ok());
  // The join comes before waited is read, because the other thread writes it without a lock. It
  // also proves that the waiter was released: if the missing component were never settled, this
  // would hang.
  waiter.join();
  EXPECT_FALSE(waited.has_value());
  // retryAt is null because the list was read and lacks the component, so no next attempt is
  // planned.
  EXPECT_EQ(status_of("hablantes"),
            R"({"kind":"failed","reason":")" + kNotOffered + R"(","retryAt":null})");

  // With a complete version on disk nothing changes.
  put(version_dir("hablantes", "1") / ".listo", "");
  // Version 1 is on disk though the list does not offer the component, and a ready status must not
  // turn into a failure.
  set_component_status(app_, "hablantes", ComponentReady{});
  ASSERT_TRUE(install_components(app_).ok());
  EXPECT_EQ(status_of("hablantes"), R"({"kind":"ready"})");
}

TEST_F(InstallerTest, AListWithAControlCharacterInAPathOrVersionInstallsNothing) {
  // "huella.onnx<NUL>.x" would reach the system as "huella.onnx", where its ".part"
  // file lies too.
  std::vector<ListedComponent> lists[] = {
      {{"hablantes", "2", {{std::string("huella.onnx\0.x", 15), "voice", {}, {}}}}},
      {{"hablantes", std::string("2\0", 2), {{"huella.onnx", "voice", {}, {}}}}},
      {{"hablantes", "2\n", {{"huella.onnx", "voice", {}, {}}}}},
  };
  // The strings with a NUL are built with an explicit length, since converting the bare literal
  // would stop at the NUL and leave an ordinary name.
  for (const auto& list : lists) {
    serve_list(list);
    auto result = install_components(app_);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message,
              std::string("La lista de descargas no es válida. Escriba a ") + kSupport + ".");
    // The whole list is refused before the first folder is created, and no component gets a status
    // from it.
    EXPECT_FALSE(fs::exists(components_dir()));
    EXPECT_EQ(status_of("hablantes"), "none");
  }
}

TEST_F(InstallerTest, AFailureStopsTheRunAndKeepsWhatArrived) {
  serve_list(two_);
  // The launcher arrives; the jar's three attempts fail.
  standin_.push_file_fault({});
  for (int i = 0; i < 3; ++i) standin_.push_file_fault({503, {}});
  auto result = install_components(app_);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "El servidor respondió 503 al descargar. Se reintenta solo.");
  EXPECT_EQ(get(version_dir("languagetool", "6.4") / "jre" / "bin" / "javaw.exe"), "java launcher");
  // Without the marker the folder is not taken for a complete version, while the launcher stays so
  // that a later run need not fetch it again.
  EXPECT_FALSE(fs::exists(version_dir("languagetool", "6.4") / ".listo"));
  // Components are installed one after the other, so the second one was never begun.
  EXPECT_FALSE(fs::exists(components_dir() / "hablantes"));
}

TEST_F(InstallerTest, EnsureComponentUsesTheDiskOrDownloadsOnDemand) {
  // Any complete version on disk: returned at once, without the network.
  put(version_dir("resumen", "0.9") / ".listo", "");
  auto found = ensure_component(app_, "resumen");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(*found, version_dir("resumen", "0.9"));
  // Not even the list is asked for when a complete version is on disk, although no check is made
  // whether a newer one exists.
  EXPECT_EQ(standin_.requests().size(), 0u);
  EXPECT_EQ(status_of("resumen"), R"({"kind":"ready"})");

  // Nothing on disk: downloaded, pruned, recorded.
  components_ = std::make_unique<Components>(components_->service());
  app_.components = components_.get();
  // Without its marker, version 0.9 no longer counts as complete, so the component has to be
  // downloaded.
  fs::remove(version_dir("resumen", "0.9") / ".listo");
  serve_list(two_);
  auto fetched = ensure_component(app_, "resumen");
  ASSERT_TRUE(fetched.ok()) << fetched.error().message;
  EXPECT_EQ(*fetched, version_dir("resumen", "1"));
  EXPECT_EQ(get(*fetched / "tipo.txt"), "qwen");
  // The leftover folder is deleted once the new version is in place.
  EXPECT_FALSE(fs::exists(version_dir("resumen", "0.9")));
  EXPECT_EQ(recorded_component_folder(app_, "resumen"), *fetched);
  EXPECT_EQ(sink_.component_events("resumen").back(), R"({"kind":"ready"})");
}

TEST_F(InstallerTest, EnsureComponentFailuresBecomeTheStatus) {
  struct Case {
    std::string label;
    std::function<void()> setup;
    std::string text_prefix;
  };
  const std::vector<Case> cases = {
      // A summary asks once: nothing tries again by itself, so the text says what to do.
      {"list answered 500", [&] { standin_.set_list_reply(500, ""); },
       "El servidor de Norquill respondió con el error 500 al pedir la lista de descargas. "
       "Intente de nuevo en unos minutos."},
      {"not offered", [&] { serve_list({two_[0]}); }, kNotOffered},
      {"no local folder",
       [&] {
         serve_list(two_);
         app_.paths.local_dir.reset();
       },
       "No se encontró la carpeta de datos de la aplicación."},
  };
  // The setups run in order and are not undone. The case that removes local_dir has to stay last,
  // or those after it would fail for want of a folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.setup();
    auto result = ensure_component(app_, "resumen");
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().message.starts_with(c.text_prefix)) << result.error().message;
    // The status has to carry the very text that the caller got, so both are built from the same
    // message.
    EXPECT_EQ(
        status_of("resumen"),
        base::write_json_compact(component_status_json(ComponentFailed{result.error().message})));
  }
}

TEST_F(InstallerTest, StartAnnouncesBothAndTheInstallerFinishesTheJob) {
  // Two folders with names that are not in the list; start_components has removed them by the time
  // it returns.
  put(components_dir() / "modelo" / "viejo.bin", "x");
  put(components_dir() / "transcripcion" / "viejo.bin", "x");
  put(version_dir("hablantes", "1") / ".listo", "");
  serve_list(two_);
  start_components(app_);
  EXPECT_FALSE(fs::exists(components_dir() / "modelo"));
  EXPECT_FALSE(fs::exists(components_dir() / "transcripcion"));
  auto events = sink_.component_events();
  // The installer thread may already be adding events of its own, so only the first two are
  // certain.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], R"(["languagetool",{"kind":"waiting"}])");
  EXPECT_EQ(events[1], R"(["hablantes",{"kind":"ready"}])");

  ASSERT_TRUE(eventually([&] { return status_of("languagetool") == R"({"kind":"ready"})"; }));
  // The folder found at start stays in use; the listed version is next to it.
  EXPECT_EQ(wait_for_component(app_, "hablantes"), version_dir("hablantes", "1"));
  EXPECT_TRUE(eventually([&] { return fs::exists(version_dir("hablantes", "2") / ".listo"); }));
}

TEST_F(InstallerTest, WithNothingOnDiskStartSendsTwoWaitingEventsFirst) {
  // With the list failing, the installer can get no further, and the two opening events are all
  // that is sure to be there.
  standin_.set_list_reply(500, "");
  start_components(app_);
  auto events = sink_.component_events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], R"(["languagetool",{"kind":"waiting"}])");
  EXPECT_EQ(events[1], R"(["hablantes",{"kind":"waiting"}])");
  components_.reset();  // stops and joins the installer
  // Clears the pointer to the object just destroyed, so nothing can reach it through app_.
  app_.components = nullptr;
}

TEST_F(InstallerTest, BacksOffFifteenThirtySixtySixtyThenStopsForGoodAfterSuccess) {
  // Unlike the fixture's clock, this one leaves a sleeper waiting until the test moves the time
  // on, so the length of each pause can be checked. It is declared before the thread, which is
  // therefore joined before the clock is destroyed.
  base::ManualClock clock;
  app_.clock = &clock;
  standin_.set_list_reply(503, "");
  std::jthread installer([this](std::stop_token stop) { component_installer_thread(app_, stop); });

  // Failed with the service's status and the moment of the next attempt.
  auto failed_until = [&](std::string_view name, std::chrono::seconds pause) {
    // retryAt is wall-clock time in milliseconds since the epoch, counted from the manual clock,
    // which stands still while the installer sleeps; so it can be compared exactly.
    const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(
        (clock.wall_now() + pause).time_since_epoch());
    return status_of(name) ==
           R"({"kind":"failed","reason":"El servidor de Norquill respondió con el error 503 al )"
           R"(pedir la lista de descargas. Se reintenta solo.","retryAt":)" +
               std::to_string(at.count()) + "}";
  };
  // Each round: one list request, both components failed, then a pause of the given
  // length, not a moment shorter.
  std::size_t requests = 0;
  for (auto pause : {15s, 30s, 60s, 60s}) {
    ++requests;
    ASSERT_TRUE(eventually([&] { return standin_.list_requests() == requests; }));
    // The installer has to be asleep before the time moves. If the clock advanced earlier, the
    // pause would start from the later time and the steps below would end too soon.
    ASSERT_TRUE(clock.wait_for_waiters(1));
    EXPECT_TRUE(failed_until("languagetool", pause)) << status_of("languagetool");
    EXPECT_TRUE(failed_until("hablantes", pause));
    // Stops 1 ms short of the end, at 14.999 s in the first round, to show that the pause is not
    // cut short.
    clock.advance(pause - 1ms);
    // Real time, so that a thread woken too early has the chance to send its request and be
    // noticed.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(standin_.list_requests(), requests) << "woke before " << pause.count() << " s";
    // The list becomes good while the fourth pause is still running, so the request after it
    // succeeds.
    if (pause == 60s && requests == 4) serve_list(two_);
    clock.advance(1ms);
  }
  ASSERT_TRUE(eventually([&] { return status_of("hablantes") == R"({"kind":"ready"})"; }));
  EXPECT_EQ(status_of("languagetool"), R"({"kind":"ready"})");
  // Done for good: no more list requests however long the run goes on.
  installer.join();
  clock.advance(1h);
  // Four failed requests and the one that succeeded.
  EXPECT_EQ(standin_.list_requests(), 5u);
}

// "Reintentar": the pause ends at once and the list is asked for again.
TEST_F(InstallerTest, RetryNowEndsThePauseAtOnce) {
  base::ManualClock clock;
  // Set before the thread starts, since the thread takes its clock from app_.
  app_.clock = &clock;
  standin_.set_list_reply(503, "");
  std::jthread installer([this](std::stop_token stop) { component_installer_thread(app_, stop); });
  ASSERT_TRUE(eventually([&] { return standin_.list_requests() == 1; }));
  ASSERT_TRUE(clock.wait_for_waiters(1));
  // The list has to be good before the wake-up, or the second request would meet another 503 and a
  // new pause.
  serve_list(two_);
  // The clock is never advanced in this test, so only this call can end the pause.
  components_->retry_now();
  ASSERT_TRUE(eventually([&] { return status_of("hablantes") == R"({"kind":"ready"})"; }));
  EXPECT_EQ(standin_.list_requests(), 2u);
  installer.join();
}

}  // namespace
}  // namespace talmora::desktop
