/*
 * Covers the pieces that connect pages to the application: the reply object of an invoke, the
 * choice of a monitor for a point, and the content type of a served path. The reply is the
 * delicate one, since its copies share one answer: the first call delivers it, later calls are
 * ignored, and losing the last copy unanswered delivers an error.
 */
#include "talmora/platform/bridge.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "talmora/platform/shell.hpp"

namespace talmora::platform {
namespace {

using Answers = std::vector<base::Result<base::JsonValue>>;

TEST(InvokeReplyTest, AnswersOnceAndAnUnansweredInvokeGetsTheErrorText) {
  Answers answers;
  {
    InvokeReply reply([&](base::Result<base::JsonValue> a) { answers.push_back(std::move(a)); });
    // Answering through the copy also marks the original as answered, so the "late" error sent
    // through it is dropped.
    InvokeReply copy = reply;
    EXPECT_FALSE(copy.answered());
    copy(base::JsonValue(42));
    reply(base::error("late"));
    EXPECT_TRUE(reply.answered());
  }
  {
    // Leaving this block destroys the only copy, and its destruction is what delivers the error.
    InvokeReply dropped([&](base::Result<base::JsonValue> a) { answers.push_back(std::move(a)); });
  }
  // One answer per block: destroying a reply that was already answered adds nothing.
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0].ok());
  EXPECT_EQ(answers[0].value(), base::JsonValue(42));
  ASSERT_FALSE(answers[1].ok());
  EXPECT_EQ(answers[1].error().message, kUnansweredInvoke);
}

TEST(InvokeReplyTest, RacingAnswersFromManyThreadsDeliverExactlyOne) {
  std::atomic<int> delivered{0};
  InvokeReply reply([&](base::Result<base::JsonValue>) { ++delivered; });
  std::vector<std::jthread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([reply, i] { reply(base::JsonValue(i)); });
  // Clearing joins the threads, so every attempt has finished before the count is read.
  threads.clear();
  EXPECT_EQ(delivered.load(), 1);
}

TEST(MonitorsTest, PointPicksItsMonitorElseThePrimaryOne) {
  const MonitorInfo left{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, false};
  const MonitorInfo right{{1920, 0, 2560, 1440}, {1920, 0, 2560, 1400}, 1.5, true};
  const std::vector<MonitorInfo> both{left, right};
  struct Case {
    double x, y;
    std::optional<MonitorInfo> expected;
  };
  // A monitor covers its start but not its end: x = 1919 is the last column of the left one and
  // 1920 the first of the right one.
  const std::vector<Case> cases = {
      {10, 10, left},      {1919, 1079, left},
      {1920, 0, right},     // edges belong to the monitor that starts there
      {5000, 5000, right},  // outside every monitor: the primary one
      {-1, 500, right},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(monitor_at(both, c.x, c.y), c.expected) << c.x << "," << c.y;
  }
  EXPECT_EQ(monitor_at({left}, 9000, 0), left);  // no primary: the first one
  EXPECT_EQ(monitor_at({}, 0, 0), std::nullopt);
}

TEST(ContentTypeTest, ModuleScriptsStylesAndFontsGetTypesTheWebViewAccepts) {
  // The type follows the extension after the dot, so "/js", which has none, gets the generic
  // binary type just like a bare folder path.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-jmiBUByH.js", "text/javascript; charset=utf-8"},
      {"/assets/index-dJyQMs-9.css", "text/css; charset=utf-8"},
      {"/assets/ibm-plex-sans-latin-400-normal-CDDApCn2.woff2", "font/woff2"},
      {"/assets/ibm-plex-sans-latin-400-normal-CYLoc0-x.woff", "font/woff"},
      {"/assets/", "application/octet-stream"},
      {"/js", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for_path(path), type) << path;
}

}  // namespace
}  // namespace talmora::platform
