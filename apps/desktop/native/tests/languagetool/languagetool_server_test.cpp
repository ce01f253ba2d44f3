// The LanguageTool server's life and the spelling state, against the stand-in (a Java
// process started through the program's own command line): needs Java. Time runs on a
// manual clock that a pump moves 0.5 s on for every 50 ms of real time that someone
// sleeps on it, so the 90-second limit is real yet costs seconds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "counting_listener.hpp"
#include "lt_standin.hpp"
#include "talmora/base/clock.hpp"
#include "talmora/base/file_io.hpp"
#include "talmora/base/loopback_port.hpp"
#include "talmora/desktop/componentes/componentes.hpp"
#include "talmora/desktop/languagetool/languagetool.hpp"
#include "talmora/desktop/settings/settings.hpp"

namespace talmora::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kWarmUp = "el paciente esta estable y se le indica que tome el medicamento";

// Keeps the "spelling" events; `on_event` runs on the emitting thread as each arrives.
class SpellingEvents : public EventSink {
 public:
  void emit_all(std::string_view event, const base::JsonValue& payload) override {
    if (event != "spelling" || !payload.as_string()) return;
    if (on_event) on_event(*payload.as_string());
    std::lock_guard lock(mutex_);
    words_.push_back(*payload.as_string());
    changed_.notify_all();
  }
  void emit_to(std::string_view, std::string_view, const base::JsonValue&) override {}

  // The words once there are n of them (or what came within the real-time limit).
  std::vector<std::string> wait_for(std::size_t n, std::chrono::seconds limit = 60s) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return words_.size() >= n; });
    return words_;
  }

  std::function<void(const std::string&)> on_event;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> words_;
};

// Whether the process runs (a child that ended but is not yet reaped does not).
bool process_runs(int pid) {
  auto stat = base::read_file("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return false;
  auto close = stat->rfind(") ");
  return close != std::string::npos && close + 2 < stat->size() && (*stat)[close + 2] != 'Z' &&
         (*stat)[close + 2] != 'X';
}

// Moves the manual clock on while anyone sleeps on it and `may_move` allows it.
class ClockPump {
 public:
  ClockPump(base::ManualClock& clock, std::function<bool()> may_move)
      : thread_([&clock, may_move = std::move(may_move)](std::stop_token stop) {
          while (!stop.stop_requested()) {
            std::this_thread::sleep_for(50ms);
            if (clock.waiters() > 0 && may_move()) clock.advance(500ms);
          }
        }) {}

 private:
  std::jthread thread_;
};

// A listener of someone else on a loopback port, counting the connections it gets.
using ForeignListener = standin::CountingListener;

class LanguagetoolServer : public testing::Test {
 protected:
  LanguagetoolServer() {
    std::string tmpl = (fs::temp_directory_path() / "lt-app-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    folder_ = tmpl;
    app_.paths = base::AppPaths{folder_ / "data", folder_ / "local", folder_ / "config"};
    fs::create_directories(*app_.paths.data_dir);
    app_.events = &events_;
    app_.clock = &clock_;
    app_.components = &components_;
    sidecar_.search = SidecarSearch{};  // this machine's sidecars folders play no part
    sidecar_.pick_port = [this] {
      auto port = base::pick_loopback_port();
      if (port) given_port_ = *port;
      return port;
    };
    pump_.emplace(clock_, [this] { return clock_may_move(); });
  }
  ~LanguagetoolServer() override {
    pump_.reset();  // before the Sidecar that it looks at
    fs::remove_all(folder_);
  }

  // The manual clock stands still while a server just started is on its way up
  // (neither listening on its port nor ended): a Java start slowed down by a loaded
  // machine then costs none of the 90 seconds, and the tests' outcome does not depend
  // on how fast this machine starts Java.
  bool clock_may_move() {
    if (clock_free_) return true;
    const int pid = server_pid();
    if (pid < 0 || !process_runs(pid)) return true;
    auto ready = base::read_file(standin_.server_dir() / "standin.ready");
    return ready && *ready == std::to_string(given_port_.load());
  }

  LanguageToolLocation location() const {
    return LanguageToolLocation{standin_.java(), standin_.server_dir()};
  }
  static uint16_t port_of(const text::LanguageToolClient& client) {
    auto colon = client.url.rfind(':');
    return static_cast<uint16_t>(std::stoul(client.url.substr(colon + 1)));
  }
  // Whether, within the real-time limit, no more than n workers are still running.
  bool workers_running_within(std::size_t n, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      {
        std::lock_guard lock(sidecar_.workers_lock);
        std::size_t running = 0;
        for (const auto& w : sidecar_.workers) running += w.done->load() ? 0 : 1;
        if (running <= n) return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
  }
  int server_pid() {
    std::lock_guard lock(sidecar_.process_lock);
    return sidecar_.process ? sidecar_.process->child.pid() : -1;
  }

  standin::LtStandin standin_;
  fs::path folder_;
  base::ManualClock clock_;
  SpellingEvents events_;
  Components components_;
  App app_;
  std::atomic<uint16_t> given_port_{0};
  std::atomic<bool> clock_free_{false};  // for a server that never listens
  std::optional<ClockPump> pump_;
  // Last, so that it goes first: its workers and server stop before the rest.
  Sidecar sidecar_;
};

TEST_F(LanguagetoolServer, ReadyAfterTheProbeAndTheThreeChecks) {
  mark_component_ready(app_, "languagetool", standin_.component_dir());
  std::vector<std::string> seen_at_ready;
  std::optional<text::LanguageToolClient> client_at_ready;
  events_.on_event = [&](const std::string& word) {
    if (word != "ready") return;
    seen_at_ready = standin_.requests();
    client_at_ready = published_languagetool_client(sidecar_);
  };
  start_sidecar_worker(sidecar_, app_, true);
  EXPECT_EQ(events_.wait_for(2), (std::vector<std::string>{"starting", "ready"}));
  EXPECT_EQ(spelling_state_value(sidecar_), SpellingState::kReady);

  // Probes of "Hola." until one is answered, then the three sentence checks, all
  // before the client is published.
  ASSERT_GE(seen_at_ready.size(), 4u);
  for (std::size_t i = 0; i + 3 < seen_at_ready.size(); ++i) {
    EXPECT_EQ(seen_at_ready[i], standin::lt_form_body("Hola."));
  }
  for (std::size_t i = seen_at_ready.size() - 3; i < seen_at_ready.size(); ++i) {
    EXPECT_EQ(seen_at_ready[i], standin::lt_form_body(kWarmUp));
  }
  ASSERT_TRUE(client_at_ready.has_value());
  EXPECT_EQ(base::loopback_listener_owner(port_of(*client_at_ready), server_pid()),
            base::ListenerOwner::kGroup);
  EXPECT_TRUE(text::check_with_languagetool(*client_at_ready, "que", nullptr).ok());
}

TEST_F(LanguagetoolServer, UnavailableWhenTheServerDiesAtOnce) {
  standin_.set_script("start=exit\n");
  const auto started = clock_.now();
  apply_advanced_spelling(sidecar_, true, location(), app_);
  EXPECT_EQ(events_.wait_for(2), (std::vector<std::string>{"starting", "unavailable"}));
  EXPECT_LT(clock_.now() - started, 60s);  // not the 90-second limit
  EXPECT_EQ(server_pid(), -1);
  EXPECT_FALSE(published_languagetool_client(sidecar_).has_value());
}

TEST_F(LanguagetoolServer, SilentServerGivenUpAfterNinetySeconds) {
  standin_.set_script("start=idle\n");  // alive, never listening
  clock_free_ = true;
  const auto started = clock_.now();
  apply_advanced_spelling(sidecar_, true, location(), app_);
  EXPECT_EQ(events_.wait_for(2), (std::vector<std::string>{"starting", "unavailable"}));
  EXPECT_GE(clock_.now() - started, 90s);
  EXPECT_LE(clock_.now() - started, 91s);
  EXPECT_EQ(server_pid(), -1);  // killed
}

TEST_F(LanguagetoolServer, ForeignListenerOnThePortIsRefused) {
  ForeignListener foreign;
  ASSERT_NE(foreign.port(), 0);
  sidecar_.pick_port = [&] { return base::Result<uint16_t>(foreign.port()); };
  standin_.set_script("start=idle\n");
  const auto started = clock_.now();
  apply_advanced_spelling(sidecar_, true, location(), app_);
  EXPECT_EQ(events_.wait_for(2), (std::vector<std::string>{"starting", "unavailable"}));
  EXPECT_EQ(foreign.accepted(), 0);  // not one probe went to it
  EXPECT_LT(clock_.now() - started, 60s);
  EXPECT_EQ(server_pid(), -1);
}

TEST_F(LanguagetoolServer, RestartsOnANewPortAfterOffAndOn) {
  apply_advanced_spelling(sidecar_, true, location(), app_);
  auto first = published_languagetool_client(sidecar_);
  ASSERT_TRUE(first.has_value());
  const int first_pid = server_pid();

  apply_advanced_spelling(sidecar_, false, std::nullopt, app_);
  EXPECT_FALSE(published_languagetool_client(sidecar_).has_value());
  EXPECT_EQ(server_pid(), -1);
  EXPECT_EQ(base::loopback_listener_owner(port_of(*first), first_pid),
            base::ListenerOwner::kNone);  // the old server is gone
  EXPECT_FALSE(text::check_with_languagetool(*first, "que", nullptr).ok());

  apply_advanced_spelling(sidecar_, true, location(), app_);
  auto second = published_languagetool_client(sidecar_);
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(server_pid(), first_pid);
  EXPECT_EQ(base::loopback_listener_owner(port_of(*second), server_pid()),
            base::ListenerOwner::kGroup);
  EXPECT_TRUE(text::check_with_languagetool(*second, "que", nullptr).ok());
  EXPECT_EQ(events_.wait_for(5),
            (std::vector<std::string>{"starting", "ready", "off", "starting", "ready"}));
}

TEST_F(LanguagetoolServer, OffWhileWaitingForTheComponent) {
  start_sidecar_worker(sidecar_, app_, true);
  EXPECT_EQ(events_.wait_for(1), (std::vector<std::string>{"downloading"}));
  EXPECT_EQ(spelling_state_value(sidecar_), SpellingState::kDownloading);

  // The user turns it off during the download: off at once.
  set_advanced_spelling_setting(app_, false);
  start_sidecar_worker(sidecar_, app_, false);
  EXPECT_EQ(events_.wait_for(2), (std::vector<std::string>{"downloading", "off"}));

  // The download ends: the waiting worker reads the setting again and starts nothing.
  mark_component_ready(app_, "languagetool", standin_.component_dir());
  EXPECT_EQ(events_.wait_for(3), (std::vector<std::string>{"downloading", "off", "off"}));
  EXPECT_EQ(spelling_state_value(sidecar_), SpellingState::kOff);
  EXPECT_EQ(server_pid(), -1);
  EXPECT_TRUE(standin_.requests().empty());
}

TEST_F(LanguagetoolServer, OnTwiceDuringTheDownloadStartsOnce) {
  start_sidecar_worker(sidecar_, app_, true);
  EXPECT_EQ(events_.wait_for(1), (std::vector<std::string>{"downloading"}));
  start_sidecar_worker(sidecar_, app_, true);  // ends at once: one worker waits already
  ASSERT_TRUE(workers_running_within(1, 10s));
  mark_component_ready(app_, "languagetool", standin_.component_dir());
  EXPECT_EQ(events_.wait_for(3), (std::vector<std::string>{"downloading", "starting", "ready"}));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(events_.wait_for(3).size(), 3u);
}

TEST_F(LanguagetoolServer, SidecarsVariableWithoutJavaWaitsForTheDownload) {
  fs::create_directories(folder_ / "sidecars" / "languagetool");
  sidecar_.search.sidecars_env = folder_ / "sidecars";
  start_sidecar_worker(sidecar_, app_, true);
  EXPECT_EQ(events_.wait_for(1), (std::vector<std::string>{"downloading"}));
  mark_component_ready(app_, "languagetool", standin_.component_dir());
  EXPECT_EQ(events_.wait_for(3), (std::vector<std::string>{"downloading", "starting", "ready"}));
}

TEST_F(LanguagetoolServer, IncompleteComponentIsUnavailable) {
  fs::remove(standin_.java());
  mark_component_ready(app_, "languagetool", standin_.component_dir());
  start_sidecar_worker(sidecar_, app_, true);
  EXPECT_EQ(events_.wait_for(2), (std::vector<std::string>{"starting", "unavailable"}));
}

}  // namespace
}  // namespace talmora::desktop
