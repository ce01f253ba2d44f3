/*
 * Exercises the simulated shell from both of its sides: the calls an application makes on windows,
 * events and the tray, and the actions a user or page would take, such as invoking a command,
 * dragging files, closing a window or choosing a menu item. The handlers in the options connect
 * the two, and the tests observe their effects through recorded events, window states and captured
 * lists. Sizes and positions are worked out against one fixed monitor.
 */
#include "talmora/platform/sim/sim_shell.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace talmora::platform::sim {
namespace {

using base::JsonValue;

// The whole screen, then the work area, 40 pixels shorter, then the scale factor and the primary
// flag. The centring results below depend on the work area and the scale.
const MonitorInfo kMonitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.5, true};

// A floating window gets neither decorations nor focus; without a size, the shell's own default
// for the options applies.
WindowOptions window_options(std::string label, std::optional<LogicalSize> size = std::nullopt,
                             bool floating = false) {
  WindowOptions o;
  o.label = std::move(label);
  o.inner_size = size;
  o.decorations = !floating;
  o.focusable = !floating;
  return o;
}

TEST(SimShellTest, PageInvokesReachTheHandlerAndEventsAreLogged) {
  std::vector<std::jthread> workers;  // joined after the shell's last use
  ShellOptions options;
  options.on_invoke = [&workers](InvokeRequest r, InvokeReply reply) {
    if (r.command == "ping") reply(JsonValue(base::JsonObject{{"from", r.window}}));
    if (r.command == "fail") reply(base::error("No se pudo guardar."));
    // The thread holds its own copy of the reply, which keeps the invoke open after the handler
    // has returned; page_invoke waits for that answer.
    if (r.command == "later") {
      // Long work answers from a thread of its own.
      workers.emplace_back([reply] { reply(JsonValue(true)); });
    }
    // "forget": dropped without an answer
  };
  SimShell shell(options, {kMonitor});
  ASSERT_TRUE(shell.create_window(window_options("main")).ok());

  EXPECT_EQ(base::write_json_compact(shell.page_invoke("main", "ping").value()),
            R"({"from":"main"})");
  EXPECT_EQ(shell.page_invoke("main", "fail").error().message, "No se pudo guardar.");
  // Once the handler returns, no copy of the reply is left, and the page gets the standard error
  // text instead of waiting forever.
  EXPECT_EQ(shell.page_invoke("main", "forget").error().message, kUnansweredInvoke);
  EXPECT_EQ(shell.page_invoke("main", "later").value(), JsonValue(true));
  EXPECT_FALSE(shell.page_invoke("review", "ping").ok()) << "no such window";

  shell.emit_to("review", "review", JsonValue(base::JsonObject{{"text", ""}}));
  shell.emit_all("spelling", JsonValue("ready"));
  // An event is logged even when its target window does not exist, as with "review" here. The
  // missing label in the second entry marks an event sent to every window.
  const std::vector<SentEvent> expected = {{"review", "review", R"({"text":""})"},
                                           {std::nullopt, "spelling", R"("ready")"}};
  EXPECT_EQ(shell.sent_events(), expected);
}

TEST(SimShellTest, FileDragsReachTheHandlerOnlyForWindowsThatTakeDrops) {
  std::vector<std::string> seen;
  ShellOptions options;
  options.on_file_drop = [&seen](const std::string& label, FileDropKind kind,
                                 const std::vector<std::string>& paths) {
    std::string line = label + " " + std::string(file_drop_kind_name(kind));
    for (const auto& p : paths) line += " " + p;
    seen.push_back(line);
  };
  SimShell shell(options, {kMonitor});
  WindowOptions main = window_options("main");
  main.accepts_file_drops = true;
  ASSERT_TRUE(shell.create_window(main).ok());
  ASSERT_TRUE(shell.create_window(window_options("bubble", std::nullopt, true)).ok());

  EXPECT_TRUE(shell.drag_files("main", FileDropKind::enter, ""));
  // The list goes through URI decoding: %20 becomes a space and the https entry is left out, so
  // the handler gets a single path.
  EXPECT_TRUE(shell.drag_files("main", FileDropKind::drop,
                               "file:///tmp/a%20b.mp3\r\nhttps://example.com/c.mp3\r\n"));
  EXPECT_FALSE(shell.drag_files("bubble", FileDropKind::drop, "file:///tmp/x.mp3"));
  EXPECT_FALSE(shell.drag_files("review", FileDropKind::drop, "file:///tmp/x.mp3"));
  EXPECT_EQ(seen, (std::vector<std::string>{"main enter", "main drop /tmp/a b.mp3"}));
}

TEST(SimShellTest, WindowsKeepTheirGeometryAndOnlyActivatingShowsTakeTheFocus) {
  ShellOptions options;
  // The answer given here is what request_close returns; false lets the window close, as "bubble"
  // shows below.
  options.on_close_requested = [](const std::string& label) { return label == "main"; };
  SimShell shell(options, {kMonitor});
  auto main = shell.create_window(window_options("main", LogicalSize{1100, 720}));
  auto bubble = shell.create_window(window_options("bubble", LogicalSize{420, 76}, true));
  ASSERT_TRUE(main.ok() && bubble.ok());
  // Creation sizes are logical: 420 x 76 times 1.5 gives 630 x 114 physical pixels.
  EXPECT_EQ((*bubble)->inner_size().value(), (PhysicalSize{630, 114})) << "scale 1.5";
  EXPECT_FALSE((*bubble)->set_focus().ok());

  ASSERT_TRUE((*main)->show().ok());
  ASSERT_TRUE((*bubble)->show_without_activation(true).ok());
  EXPECT_TRUE(shell.window_state("main")->focused);
  EXPECT_FALSE(shell.window_state("bubble")->focused);
  EXPECT_FALSE(shell.window_state("bubble")->last_show_activated);

  ASSERT_TRUE((*main)->center().ok());
  // Outer 1650 x 1125 (inner 1650 x 1080 and a 45-pixel frame) centred in the
  // 1920 x 1040 work area: too tall, it overhangs it equally above and below.
  EXPECT_EQ((*main)->outer_position().value(), (PhysicalPoint{135, -43}));
  ASSERT_TRUE((*main)->set_inner_size({1100, 600}).ok());
  ASSERT_TRUE((*main)->center().ok());
  // This size was given in physical pixels, so the scale is not applied: (1920 - 1100) / 2 = 410.
  // Vertically (1040 - 600 - 45) / 2 = 197.5 becomes 197, and the earlier -42.5 became -43, so
  // halves round down.
  EXPECT_EQ((*main)->outer_position().value(), (PhysicalPoint{410, 197}));
  EXPECT_EQ((*main)->current_monitor().value(), kMonitor);

  EXPECT_TRUE(shell.request_close("main"));
  EXPECT_FALSE(shell.request_close("bubble"));
  EXPECT_FALSE(shell.window("bubble"));
  EXPECT_FALSE((*bubble)->show().ok()) << "a closed window's handle fails cleanly";
}

TEST(SimShellTest, TrayMenuTogglesCheckItemsAndReportsClicks) {
  SimShell shell({});
  std::vector<std::string> chosen;
  int clicks = 0;
  TrayOptions options;
  options.icon = RgbaImage{1, 1, {1, 2, 3, 4}};
  options.tooltip = "Norquill: cargando…";
  // The two flags are checked and enabled: "pause" starts unchecked and usable, while "quit" is
  // disabled.
  options.menu = {{TrayMenuItem::Kind::kCheck, "pause", "Pausar el atajo", false, true},
                  {TrayMenuItem::Kind::kSeparator, "", "", false, true},
                  {TrayMenuItem::Kind::kPlain, "quit", "Salir", false, false}};
  options.on_menu = [&](const std::string& id) { chosen.push_back(id); };
  options.on_left_click = [&] { ++clicks; };
  EXPECT_FALSE(shell.create_tray(TrayOptions{}).ok()) << "no icon";
  auto tray = shell.create_tray(options);
  ASSERT_TRUE(tray.ok());
  // A borrowed pointer to the simulated side of the same tray. It must not be used once the handle
  // in tray is dropped at the end of the test.
  SimTray* sim = shell.tray();
  ASSERT_TRUE(sim);

  // Choosing a check item flips its mark and also calls the menu handler, so two choices bring it
  // back to unchecked and record "pause" twice.
  EXPECT_TRUE(sim->choose("pause"));
  EXPECT_TRUE((*tray)->is_checked("pause").value());
  EXPECT_TRUE(sim->choose("pause"));
  EXPECT_FALSE((*tray)->is_checked("pause").value());
  EXPECT_FALSE(sim->choose("quit")) << "disabled";
  EXPECT_FALSE(sim->choose("")) << "separator";
  EXPECT_FALSE((*tray)->is_checked("quit").ok()) << "not a check item";
  // The disabled item and the separator were refused before reaching the handler, so neither
  // appears here.
  EXPECT_EQ(chosen, (std::vector<std::string>{"pause", "pause"}));
  sim->left_click();
  EXPECT_EQ(clicks, 1);

  ASSERT_TRUE((*tray)->set_tooltip("Norquill: escuchando").ok());
  EXPECT_EQ(sim->tooltip(), "Norquill: escuchando");
  tray = base::error("dropped");
  EXPECT_FALSE(shell.tray());
}

}  // namespace
}  // namespace talmora::platform::sim
