// The embedded page in the three real windows: WebKitGTK loads it from the compiled-in
// asset table under the program's content security policy, each window's page mounts
// its view and calls native code through the real router and access table; the review
// overlay draws its marks in its transparent window over the desktop.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>

#include "desktop_support.hpp"
#include "page_shell.hpp"
#include "talmora/desktop/commands/command_router.hpp"
#include "talmora/desktop/config/content_policy.hpp"
#include "talmora/desktop/config/web_assets.hpp"
#include "talmora/desktop/dictation/floating_window.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::desktop {
namespace {

using base::JsonObject;
using base::JsonValue;
using platform::testing::Mailbox;
using Clock = std::chrono::steady_clock;

struct Seen {
  std::map<std::string, std::vector<std::string>> calls;  // window -> commands, in order
  std::map<std::string, Clock::time_point> first_call;    // window -> time of its first
};

class EmbeddedPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TALMORA_REQUIRE_DESKTOP();
    platform::ShellOptions options = test_support::page_shell_options(assets_);
    options.on_invoke = [this](platform::InvokeRequest request, platform::InvokeReply reply) {
      seen_.update([&](std::optional<Seen>& s) {
        if (!s) s.emplace();
        s->calls[request.window].push_back(request.command);
        s->first_call.emplace(request.window, Clock::now());
      });
      (*router_)(std::move(request), std::move(reply));
    };
    auto shell = platform::linux_backend::create_gtk_shell(std::move(options));
    ASSERT_TRUE(shell.ok()) << shell.error().message;
    shell_ = std::move(shell.value());
    router_ = std::make_unique<commands::CommandRouter>(
        access_, *shell_, test_support::answer_from(test_support::startup_answers()));
  }

  bool has_call(const std::string& window, const std::string& command) {
    auto s = seen_.wait([&](const Seen& s) {
      auto it = s.calls.find(window);
      return it != s.calls.end() &&
             std::find(it->second.begin(), it->second.end(), command) != it->second.end();
    });
    if (!s || !s->calls.count(window)) return false;
    const auto& list = s->calls.at(window);
    return std::find(list.begin(), list.end(), command) != list.end();
  }

  config::WebAssetTable assets_ = config::WebAssetTable::embedded();
  config::CommandAccessTable access_ = config::build_command_access();
  Mailbox<Seen> seen_;
  // The pages keep calling on the GTK thread until the shell has stopped it, and every
  // call goes through router_: the shell is declared last so that it is destroyed first.
  std::unique_ptr<commands::CommandRouter> router_;
  std::unique_ptr<platform::Shell> shell_;
};

TEST_F(EmbeddedPageTest, EachWindowMountsItsViewAndCallsThroughTheRouter) {
  struct Window {
    std::string label;
    platform::LogicalSize size;
    bool floating;
  };
  const std::vector<Window> windows = {
      {"main", {1100, 720}, false}, {"bubble", {420, 76}, true}, {"review", {800, 600}, true}};
  std::map<std::string, Clock::time_point> created;
  for (const auto& w : windows) {
    platform::WindowOptions options;
    options.label = w.label;
    options.title = "Norquill";
    options.inner_size = w.size;
    options.visible = true;
    options.transparent = w.floating;
    options.focusable = !w.floating;
    options.decorations = !w.floating;
    created[w.label] = Clock::now();
    ASSERT_TRUE(shell_->create_window(options).ok()) << w.label;
  }

  // main: the settings first (it draws nothing before them), then the home screen's trackers.
  EXPECT_TRUE(has_call("main", "get_settings"));
  EXPECT_TRUE(has_call("main", "spelling_state"));
  EXPECT_TRUE(has_call("main", "engine_status"));
  // bubble: subscribes to "dictation", then asks whether the shortcut is paused.
  EXPECT_TRUE(has_call("bubble", "dictation_paused"));
  // review: only its subscription.
  EXPECT_TRUE(has_call("review", "plugin:event|listen"));
  EXPECT_TRUE(platform::testing::eventually(
      [&] { return router_->listened_events("review") == std::vector<std::string>{"review"}; }));
  EXPECT_TRUE(platform::testing::eventually(
      [&] { return router_->listened_events("bubble") == std::vector<std::string>{"dictation"}; }));
  // main's home screen: dictation state and engine status, the update, spelling and the
  // grammar server's download.
  EXPECT_TRUE(platform::testing::eventually([&] {
    auto events = router_->listened_events("main");
    std::sort(events.begin(), events.end());
    return events ==
           std::vector<std::string>{"componentes", "dictation", "dictation", "spelling", "update"};
  }));

  // Time from creating a window to its page's first command: the page has parsed its
  // script and style sheet and React has committed its first drawing.
  auto seen = seen_.wait([](const Seen& s) { return s.first_call.size() == 3; });
  ASSERT_TRUE(seen);
  for (const auto& w : windows) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        seen->first_call.at(w.label) - created.at(w.label));
    std::cout << "[first command] " << w.label << ": " << ms.count() << " ms" << std::endl;
  }
  // The floating windows' pages load once main's has painted: their scripts never run
  // on the shared web process before main's first drawing.
  EXPECT_LT(seen->first_call.at("main"), seen->first_call.at("bubble"));
  EXPECT_LT(seen->first_call.at("main"), seen->first_call.at("review"));
}

TEST_F(EmbeddedPageTest, TheReviewOverlayFramesTheBoxesAndTheDesktopShowsThroughElsewhere) {
  using platform::testing::screen_pixel;
  // Far from the boxes and from the panel beside them.
  const platform::PhysicalPoint away{1200, 60};
  const std::string desktop = screen_pixel(away.x, away.y);

  auto window = create_review_window(*shell_);
  ASSERT_TRUE(window.ok()) << window.error().message;
  ASSERT_TRUE((*window)->set_position({0, 0}).ok());
  ASSERT_TRUE((*window)->set_inner_size({1280, 800}).ok());
  ASSERT_TRUE((*window)->show_without_activation(true).ok());
  ASSERT_TRUE(platform::testing::eventually(
      [&] { return router_->listened_events("review") == std::vector<std::string>{"review"}; }));

  // One medicine term with one box at (200, 300), 120 by 24: its frame's 2 px border
  // runs 3 px left of the box.
  auto payload = base::parse_json(
      R"({"text":"Toma paracetamol","items":[{"kind":"medicamento","text":"paracetamol",)"
      R"("confusable":[],"startChar":5,"endChar":16,)"
      R"("boxes":[{"x":200,"y":300,"width":120,"height":24}]}]})");
  ASSERT_TRUE(payload);
  shell_->emit_to("review", "review", *payload);

  const std::string medicine_green = "27,127,55";  // #1b7f37
  EXPECT_TRUE(platform::testing::eventually([&] {
    return screen_pixel(198, 312) == medicine_green;
  })) << screen_pixel(198, 312);
  EXPECT_EQ(screen_pixel(321, 312), medicine_green) << "the frame's right edge";
  EXPECT_EQ(screen_pixel(away.x, away.y), desktop) << "the desktop must show through";
  EXPECT_EQ(screen_pixel(210, 290), desktop) << "nothing over the line above the box";
  EXPECT_NE(screen_pixel(210, 360), desktop) << "the panel below the box";

  // A box near the bottom of the window: the panel goes above it and leaves it framed.
  payload = base::parse_json(
      R"({"text":"Toma paracetamol","items":[{"kind":"medicamento","text":"paracetamol",)"
      R"("confusable":[],"startChar":5,"endChar":16,)"
      R"("boxes":[{"x":200,"y":740,"width":120,"height":24}]}]})");
  ASSERT_TRUE(payload);
  shell_->emit_to("review", "review", *payload);
  EXPECT_TRUE(platform::testing::eventually([&] {
    return screen_pixel(198, 752) == medicine_green;
  })) << screen_pixel(198, 752);
  EXPECT_EQ(screen_pixel(321, 752), medicine_green) << "the frame's right edge";
  EXPECT_NE(screen_pixel(210, 700), desktop) << "the panel above the box";
  EXPECT_EQ(screen_pixel(210, 790), desktop) << "nothing under the box";
  (void)std::system(("import -window root '" TALMORA_SHOT_DIR "/review-panel-above.png'"));

  // An empty payload clears the marks: the desktop shows at the box again.
  shell_->emit_to("review", "review", *base::parse_json(R"({"text":"","items":[]})"));
  EXPECT_TRUE(
      platform::testing::eventually([&] { return screen_pixel(198, 752) != medicine_green; }));
  EXPECT_EQ(screen_pixel(away.x, away.y), desktop);
}

// How many colours a region of the screen shows: one for the desktop or an empty
// frame, many for a drawn page.
int screen_colours(int x, int y, int width, int height) {
  const std::string command = "import -window root -crop " + std::to_string(width) + "x" +
                              std::to_string(height) + "+" + std::to_string(x) + "+" +
                              std::to_string(y) + " png:- | convert png:- -format %k info:";
  std::array<char, 64> line{};
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return 0;
  while (fgets(line.data(), line.size(), pipe)) out += line.data();
  ::pclose(pipe);
  return std::atoi(out.c_str());
}

TEST_F(EmbeddedPageTest, TheMainWindowAppearsWithItsPageDrawnNeverAsAnEmptyFrame) {
  platform::WindowOptions options;
  options.label = "main";
  options.title = "Norquill";
  options.inner_size = platform::LogicalSize{1100, 720};
  auto main = shell_->create_window(options);
  ASSERT_TRUE(main.ok()) << main.error().message;
  ASSERT_TRUE((*main)->set_position({60, 40}).ok());
  // Inside the page, below the frame's title bar: the desktop alone before the show.
  const int x = 200, y = 200, width = 800, height = 400;
  ASSERT_EQ(screen_colours(x, y, width, height), 1);
  // Shown as the program does it, long before the page's web process has even started.
  ASSERT_TRUE((*main)->show().ok());
  ASSERT_TRUE((*main)->set_focus().ok());
  int seen = 1;
  EXPECT_TRUE(platform::testing::eventually(
      [&] { return (seen = screen_colours(x, y, width, height)) > 1; }, std::chrono::seconds(30)));
  EXPECT_GT(seen, 8) << "the first thing on the screen was an empty frame";
  EXPECT_TRUE(has_call("main", "get_settings"));
}

}  // namespace
}  // namespace talmora::desktop
