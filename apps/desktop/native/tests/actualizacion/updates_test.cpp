/*
 * Checks how Updates turns the service's answer into a status, a pending release and an event, and
 * when it asks at all. A typical test scripts an answer in the loopback server, runs
 * check_for_update directly or lets a background check do it, and reads the outcome from the event
 * sink, the status or the recorded queries. Background checks run on another thread, so those
 * tests poll in real time, while the manual clock moves the checker's schedule.
 */
#include "talmora/desktop/actualizacion/updates.hpp"

#include <gtest/gtest.h>

#include "talmora/base/clock.hpp"
#include "update_events.hpp"
#include "update_server.hpp"

namespace talmora::desktop {
namespace {

using test_support::UpdateEvents;
using test_support::UpdateServer;

std::vector<std::string> update_events(const UpdateEvents& sink) {
  return sink.events();
}

class UpdatesTest : public ::testing::Test {
 protected:
  UpdatesTest() {
    app_.events = &sink_;
    app_.clock = &clock_;
  }
  UpdaterConfig config(std::string base) {
    UpdaterConfig c;
    c.api_base = std::move(base);
    // No public key is set: a check stores the release without verifying its signature, so "s"
    // will do in the answers.
    c.running_version = "0.1.9";
    return c;
  }
  UpdateServer server_;
  UpdateEvents sink_;
  base::ManualClock clock_;
  App app_;
};

TEST(UpdateEndpoint, FollowsTheApiBaseAndRefusesBadAddresses) {
  EXPECT_EQ(*update_endpoint("https://servicio.example/v1/"),
            "https://servicio.example/v1/updates/{{target}}/{{arch}}/{{current_version}}");
  // In order: empty, no scheme, plain http to a remote host, no host, a space in the host.
  for (const char* bad : {"", "servicio/v1/", "http://servicio.example/v1/", "https:///v1/",
                          "https://servicio example/v1/"}) {
    auto e = update_endpoint(bad);
    ASSERT_FALSE(e) << bad;
    EXPECT_EQ(e.error().message, "dirección de actualizaciones inválida");
  }
  UpdaterConfig c;
  c.running_version = "0.1.0";
  EXPECT_EQ(fill_update_endpoint(*update_endpoint("https://s.example/v1/"), c),
            "https://s.example/v1/updates/linux/x86_64/0.1.0");
}

TEST_F(UpdatesTest, ChecksFollowTheServiceAnswer) {
  const std::string url = server_.package_url();
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string expected_event;  // empty: nothing reported
  };
  // Only a newer release with an acceptable address is reported. The windows entry in the
  // platforms case has a different url, so the url comparison below shows that linux-x86_64 was
  // chosen.
  const Case cases[] = {
      {"no update", 204, "", ""},
      {"server failure", 500, "{}", ""},
      {"top level", 200,
       R"({"version":"0.1.10","notes":"Mejoras","url":")" + url + R"(","signature":"s"})",
       R"({"kind":"available","version":"0.1.10","notes":"Mejoras"})"},
      {"under platforms, without notes", 200,
       R"({"version":"0.2.0","pub_date":"2026-12-01T00:00:00Z","platforms":{"windows-x86_64":{"url":"https://x.example/w","signature":"w"},"linux-x86_64":{"url":")" +
           url + R"(","signature":"l"}}})",
       R"({"kind":"available","version":"0.2.0","notes":""})"},
      {"not newer", 200, R"({"version":"0.1.9","url":")" + url + R"(","signature":"s"})", ""},
      {"unreadable", 200, "<html>", ""},
      {"package over plain http elsewhere", 200,
       R"({"version":"0.3.0","url":"http://paquetes.example/p","signature":"s"})", ""},
  };
  // A new sink and a new Updates for each case, so no pending release or event carries over.
  for (const auto& c : cases) {
    UpdateEvents sink;
    app_.events = &sink;
    Updates updates(app_, config(server_.api_base()));
    server_.answer_query(c.status, c.body);
    updates.check_for_update();
    auto events = update_events(sink);
    if (c.expected_event.empty()) {
      EXPECT_TRUE(events.empty()) << c.name;
      // An error from the service looks like no update: the status does not become failed.
      EXPECT_EQ(updates.status(), UpdateStatus{UpdateUpToDate{}}) << c.name;
      EXPECT_FALSE(updates.pending()) << c.name;
    } else {
      ASSERT_EQ(events.size(), 1u) << c.name;
      EXPECT_EQ(events[0], c.expected_event) << c.name;
      ASSERT_TRUE(updates.pending()) << c.name;
      EXPECT_EQ(updates.pending()->url, url) << c.name;
    }
  }
  auto queries = server_.queries();
  ASSERT_FALSE(queries.empty());
  EXPECT_EQ(queries[0], "/v1/updates/linux/x86_64/0.1.9");
  EXPECT_EQ(server_.accepts()[0], "application/json");
}

TEST_F(UpdatesTest, ABadAddressFailsEveryCheck) {
  Updates updates(app_, config("no es una dirección"));
  updates.check_for_update();
  EXPECT_EQ(update_events(sink_),
            std::vector<std::string>{
                R"({"kind":"failed","reason":"dirección de actualizaciones inválida"})"});
}

TEST_F(UpdatesTest, CheckerWaitsAMinuteThenSixHours) {
  server_.answer_query(204, "");
  Updates updates(app_, config(server_.api_base()));
  updates.spawn_checker();
  auto wait_for_queries = [&](size_t n) {
    // At most 2000 rounds of 5 ms, about ten seconds; the count is returned either way and the
    // caller judges it.
    for (int i = 0; i < 2000 && server_.queries().size() < n; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return server_.queries().size();
  };
  // The checker has to be asleep before the time moves, or it would count its minute from the
  // later time.
  ASSERT_TRUE(clock_.wait_for_waiters(1));
  clock_.advance(std::chrono::seconds(59));
  EXPECT_TRUE(server_.queries().empty());
  clock_.advance(std::chrono::seconds(1));
  EXPECT_EQ(wait_for_queries(1), 1u);
  // Once the check is done the checker sleeps six hours.
  ASSERT_TRUE(clock_.wait_for_waiters(1, std::chrono::seconds(10)));
  // Six hours are 21600 seconds; one second less must not bring a second query.
  clock_.advance(std::chrono::seconds(21599));
  EXPECT_EQ(server_.queries().size(), 1u);
  clock_.advance(std::chrono::seconds(1));
  EXPECT_EQ(wait_for_queries(2), 2u);
}

TEST_F(UpdatesTest, RequestedChecksRunOnlyWithoutAReleaseInHand) {
  struct Case {
    UpdateStatus status;
    bool checks;
  };
  const Case cases[] = {
      {UpdateUpToDate{}, true},
      {UpdateFailed{"x"}, true},
      {UpdateAvailable{"0.2.0", ""}, false},
      {UpdateDownloading{1, 2}, false},
      {UpdateInstalling{}, false},
  };
  server_.answer_query(204, "");
  for (const auto& c : cases) {
    size_t before = server_.queries().size();
    {
      // The inner block ends this Updates before the queries are counted.
      Updates updates(app_, config(server_.api_base()));
      updates.set_status(c.status);
      updates.request_check();
      // Only cases that expect a query wait for it, at most 500 rounds of 10 ms, about five
      // seconds.
      for (int i = 0; c.checks && i < 500 && server_.queries().size() == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    EXPECT_EQ(server_.queries().size() - before, c.checks ? 1u : 0u)
        << base::write_json_compact(update_status_json(c.status));
  }
}

TEST_F(UpdatesTest, ACheckDuringAnInstallationChangesNothing) {
  server_.answer_query(
      200, R"({"version":"0.5.0","url":")" + server_.package_url() + R"(","signature":"s"})");
  Updates updates(app_, config(server_.api_base()));
  // The answer offers 0.5.0, newer than the running 0.1.9, so without this call the check would
  // store and report it.
  updates.begin_installation();
  updates.set_status(UpdateDownloading{10, 20});
  updates.check_for_update();
  // The extra parentheses keep the macro from splitting at the comma inside the braces.
  EXPECT_EQ(updates.status(), (UpdateStatus{UpdateDownloading{10, 20}}));
  EXPECT_FALSE(updates.pending());
}

}  // namespace
}  // namespace talmora::desktop
