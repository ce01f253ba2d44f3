/*
 * Checks how the program finds a component's folder and reports its progress. A folder recorded by
 * mark_component_ready is answered first and also wakes threads waiting for that component;
 * without one, ready_component_folder looks on disk for a version holding ".listo". An unavailable
 * mark ends waits with no folder but leaves the disk search working. The tests share app_, which
 * leads to the recorded state through its components pointer and to the disk through its paths.
 */
#include "talmora/desktop/componentes/componentes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "component_fixture.hpp"

namespace talmora::desktop {
namespace {

using namespace std::chrono_literals;
using test_support::ComponentTest;
namespace fs = std::filesystem;

TEST(ComponentStatusJson, EachVariantHasItsKindAndFieldsInOrder) {
  struct Case {
    ComponentStatus status;
    std::string json;
  };
  // The cases pin the edges of the format: a total of 2^64 - 1 is written in full, quotes inside a
  // reason are escaped, and a failure without a retry time still writes "retryAt" as null.
  const std::vector<Case> cases = {
      {ComponentWaiting{}, R"({"kind":"waiting"})"},
      {ComponentDownloading{5, 18446744073709551615ull},
       R"({"kind":"downloading","done":5,"total":18446744073709551615})"},
      {ComponentReady{}, R"({"kind":"ready"})"},
      {ComponentFailed{"Sin conexión \"x\""},
       R"({"kind":"failed","reason":"Sin conexión \"x\"","retryAt":null})"},
      {ComponentFailed{"x", 1766017200000},
       R"({"kind":"failed","reason":"x","retryAt":1766017200000})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::write_json_compact(component_status_json(c.status)), c.json);
  }
}

using ComponentsState = ComponentTest;

TEST_F(ComponentsState, StatusChangesAreRecordedAndAnnounced) {
  set_component_status(app_, "hablantes", ComponentWaiting{});
  set_component_status(app_, "hablantes", ComponentDownloading{1, 2});
  // Marking a component ready also sets and announces its status, so no separate
  // set_component_status call is needed.
  mark_component_ready(app_, "languagetool", root_ / "lt");
  // The events keep each change, including the "waiting" that was soon replaced, while the
  // progress map below holds the latest status per component.
  EXPECT_EQ(sink_.component_events(),
            (std::vector<std::string>{R"(["hablantes",{"kind":"waiting"}])",
                                      R"(["hablantes",{"kind":"downloading","done":1,"total":2}])",
                                      R"(["languagetool",{"kind":"ready"}])"}));
  EXPECT_EQ(
      base::write_json_compact(component_progress_json(app_)),
      R"({"hablantes":{"kind":"downloading","done":1,"total":2},"languagetool":{"kind":"ready"}})");
  // A component whose status was never set is absent from the map rather than listed as waiting.
  EXPECT_EQ(component_progress_map(app_).count("resumen"), 0u);
}

TEST_F(ComponentsState, ComponentsFolderNeedsTheLocalDataFolder) {
  auto folder = components_folder(app_);
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(*folder, root_ / "local" / "componentes");
  // Asking for the folder does not create it.
  EXPECT_FALSE(fs::exists(*folder));
  // Without a local data folder components_folder returns an error, while ready_component_folder
  // just finds nothing.
  app_.paths.local_dir.reset();
  EXPECT_FALSE(components_folder(app_).ok());
  EXPECT_FALSE(ready_component_folder(app_, "hablantes").has_value());
}

// Age is judged by the write time of ".listo", not by the version number: version 1, marked an
// hour ago, wins over version 2, marked two hours ago. Versions 3 and 4 are newer folders but have
// no marker.
TEST_F(ComponentsState, DiskScanPicksTheCompleteVersionWrittenLast) {
  auto now = fs::file_time_type::clock::now();
  put(version_dir("hablantes", "1") / ".listo", "");
  put(version_dir("hablantes", "2") / ".listo", "");
  put(version_dir("hablantes", "3") / "huella.onnx", "incomplete, no .listo");
  fs::create_directories(version_dir("hablantes", "4"));
  // The times are set by hand because files written in quick succession may end up with equal
  // timestamps.
  fs::last_write_time(version_dir("hablantes", "1") / ".listo", now - 1h);
  fs::last_write_time(version_dir("hablantes", "2") / ".listo", now - 2h);
  EXPECT_EQ(ready_component_folder(app_, "hablantes"), version_dir("hablantes", "1"));

  fs::last_write_time(version_dir("hablantes", "2") / ".listo", now);
  EXPECT_EQ(ready_component_folder(app_, "hablantes"), version_dir("hablantes", "2"));
  // The scan records nothing.
  EXPECT_FALSE(recorded_component_folder(app_, "hablantes").has_value());

  // A version folder without ".listo" is never returned, even alone.
  put(version_dir("languagetool", "9") / "languagetool" / "x.jar", "x");
  EXPECT_FALSE(ready_component_folder(app_, "languagetool").has_value());
  EXPECT_FALSE(ready_component_folder(app_, "resumen").has_value());
}

TEST_F(ComponentsState, ARecordedFolderWinsOverTheDisk) {
  put(version_dir("resumen", "2") / ".listo", "");
  // The test puts no files in version 1, yet it is returned instead of the complete version 2: a
  // recorded folder is not checked against the disk.
  mark_component_ready(app_, "resumen", version_dir("resumen", "1"));
  EXPECT_EQ(ready_component_folder(app_, "resumen"), version_dir("resumen", "1"));
}

TEST_F(ComponentsState, UnavailableEntryEndsWaitsButNotTheDiskScan) {
  mark_component_unavailable(app_, "hablantes");
  // Would block forever without the unavailable mark, since nothing else settles this component.
  EXPECT_FALSE(wait_for_component(app_, "hablantes").has_value());
  put(version_dir("hablantes", "1") / ".listo", "");
  EXPECT_EQ(ready_component_folder(app_, "hablantes"), version_dir("hablantes", "1"));
  // A later unavailable mark does not replace a recorded folder.
  mark_component_ready(app_, "languagetool", root_ / "lt");
  mark_component_unavailable(app_, "languagetool");
  EXPECT_EQ(wait_for_component(app_, "languagetool"), root_ / "lt");
}

// The short waits show that the thread is still blocked; the five seconds are just an upper bound
// for a wake-up that should come at once.
TEST_F(ComponentsState, WaitBlocksUntilTheComponentIsSettledAndFindsTheFolderAtOnce) {
  auto waiter = std::async(std::launch::async, [&] {
    auto folder = wait_for_component(app_, "languagetool");
    return folder;
  });
  EXPECT_EQ(waiter.wait_for(100ms), std::future_status::timeout);
  // Settling another component must not end this wait, even if it wakes the thread.
  mark_component_ready(app_, "hablantes", root_ / "other");
  EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
  mark_component_ready(app_, "languagetool", root_ / "lt");
  ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(waiter.get(), root_ / "lt");
  // Settled already: no wait.
  EXPECT_EQ(wait_for_component(app_, "languagetool"), root_ / "lt");
}

TEST_F(ComponentsState, AStopRequestEndsAWait) {
  std::stop_source stop;
  auto waiter = std::async(std::launch::async, [&] {
    return wait_for_component(app_, "languagetool", stop.get_token());
  });
  EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
  // Nothing marks the component here, so the stop request is the only thing that can end the wait,
  // and the result is empty.
  stop.request_stop();
  ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(waiter.get().has_value());
}

TEST_F(ComponentsState, PruneKeepsTheNewAndTheInUseVersionAndNeverFollowsLinks) {
  fs::path component = components_dir() / "languagetool";
  put(component / "1" / ".listo", "");
  put(component / "2" / "a" / "b.bin", "old");
  put(component / "3" / ".listo", "");
  put(component / "stray-file", "x");
  put(root_ / "outside" / "precious.txt", "keep me");
  // One link sits beside the versions and the next inside version 2, which will be deleted.
  // Following either would erase precious.txt; the links themselves must go.
  fs::create_directory_symlink(root_ / "outside", component / "link-to-outside");
  fs::create_directory_symlink(root_ / "outside", component / "2" / "inner-link");

  // Recording version 1 makes it the one in use, so it survives although the call below asks to
  // keep version 3.
  mark_component_ready(app_, "languagetool", component / "1");
  prune_component_versions(app_, component, component / "3", "languagetool");

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(component)) left.push_back(e.path().filename());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(get(root_ / "outside" / "precious.txt"), "keep me");

  // Nothing in use: only the kept one stays. A missing folder is no error.
  components_ = std::make_unique<Components>(ComponentService{});
  // The assignment above destroyed the old object, so app_ must point to the new one before it is
  // used again. The new one has no recorded folder, which makes version 1 removable.
  app_.components = components_.get();
  prune_component_versions(app_, component, component / "3", "languagetool");
  EXPECT_FALSE(fs::exists(component / "1"));
  EXPECT_TRUE(fs::exists(component / "3" / ".listo"));
  prune_component_versions(app_, components_dir() / "missing", component / "3", "missing");
}

}  // namespace
}  // namespace talmora::desktop
