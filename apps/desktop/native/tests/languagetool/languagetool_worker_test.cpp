// The sidecar worker's wait for the component, without a server: the component that
// arrives is incomplete, so every start ends unavailable at once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "talmora/base/clock.hpp"
#include "talmora/desktop/componentes/componentes.hpp"
#include "talmora/desktop/languagetool/languagetool.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Keeps the "spelling" words it delivers; the words listed in `refused` fail to be
// delivered (a window gone, say) and are not kept.
class FlakySink : public EventSink {
 public:
  explicit FlakySink(std::vector<std::string> refused) : refused_(std::move(refused)) {}

  void emit_all(std::string_view event, const base::JsonValue& payload) override {
    if (event != "spelling" || !payload.as_string()) return;
    const std::string word = *payload.as_string();
    for (const auto& r : refused_) {
      if (r == word) throw std::runtime_error("the event could not be delivered");
    }
    std::lock_guard lock(mutex_);
    words_.push_back(word);
    changed_.notify_all();
  }
  void emit_to(std::string_view, std::string_view, const base::JsonValue&) override {}

  std::vector<std::string> wait_for(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 20s, [&] { return words_.size() >= n; });
    return words_;
  }

 private:
  std::vector<std::string> refused_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> words_;
};

class SidecarWorker : public testing::Test {
 protected:
  SidecarWorker() {
    std::string tmpl = (fs::temp_directory_path() / "lt-worker-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    folder_ = tmpl;
    fs::create_directories(folder_ / "component");  // neither Java nor the jar
    app_.paths = base::AppPaths{folder_ / "data", folder_ / "local", folder_ / "config"};
    fs::create_directories(*app_.paths.data_dir);
    app_.events = &events_;
    app_.clock = &clock_;
    app_.components = &components_;
    sidecar_.search = SidecarSearch{};
  }
  ~SidecarWorker() override { fs::remove_all(folder_); }

  fs::path folder_;
  FlakySink events_{{"downloading"}};
  base::ManualClock clock_;
  Components components_;
  App app_;
  // Last, so that its workers are joined first.
  Sidecar sidecar_;
};

TEST_F(SidecarWorker, UndeliveredDownloadingEventStillWaitsForTheComponent) {
  start_sidecar_worker(sidecar_, app_, true);
  for (int i = 0; i < 2000 && spelling_state_value(sidecar_) != SpellingState::kDownloading; ++i)
    std::this_thread::sleep_for(5ms);
  ASSERT_EQ(spelling_state_value(sidecar_), SpellingState::kDownloading);
  std::this_thread::sleep_for(50ms);  // the worker reaches its wait, or has ended

  mark_component_ready(app_, "languagetool", folder_ / "component");
  EXPECT_EQ(events_.wait_for(2), (std::vector<std::string>{"starting", "unavailable"}));
}

// At the program's end a worker still waiting for the apply lock neither announces a
// start nor starts another server.
TEST_F(SidecarWorker, WorkerWaitingToApplyStartsNothingOnceTheProgramEnds) {
  // A "Java" that never listens and notes each start.
  const fs::path component = folder_ / "server";
  fs::create_directories(component / "jre" / "bin");
  fs::create_directories(component / "languagetool");
  std::ofstream(component / "languagetool" / "languagetool-server.jar") << "jar";
  std::ofstream(component / "jre" / "bin" / "java")
      << "#!/bin/sh\necho started >> " << (folder_ / "starts.log").string() << "\nexec sleep 60\n";
  fs::permissions(component / "jre" / "bin" / "java", fs::perms::owner_all);
  mark_component_ready(app_, "languagetool", component);

  auto sidecar = std::make_unique<Sidecar>();
  sidecar->search = SidecarSearch{};
  start_sidecar_worker(*sidecar, app_, true);
  ASSERT_TRUE(clock_.wait_for_waiters(1, 10s));  // the first is between its probes
  start_sidecar_worker(*sidecar, app_, true);    // the second waits for the apply lock
  std::this_thread::sleep_for(200ms);
  sidecar.reset();

  EXPECT_EQ(events_.wait_for(1), (std::vector<std::string>{"starting"}));
  std::ifstream log(folder_ / "starts.log");
  std::string line;
  int starts = 0;
  while (std::getline(log, line)) ++starts;
  EXPECT_EQ(starts, 1);
}

}  // namespace
}  // namespace talmora::desktop
