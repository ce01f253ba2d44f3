/*
 * Checks the tray icon's drawing and tooltips as plain functions, then the tray's behaviour inside
 * a simulated shell. The fixture wires the shell, tray and controller into one App; its tests
 * build the tray, act through the simulated icon and read back the icon, the window state, the
 * exit code or the commands sent. No controller thread runs here, so commands stay in the channel
 * until a test takes them.
 */
#include "talmora/desktop/shell/tray.hpp"

#include <gtest/gtest.h>

#include <array>

#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/platform/sim/sim_shell.hpp"

namespace talmora::desktop {
namespace {

using Pixel = std::array<int, 4>;

// Pixels lie row by row, four bytes each: row 15, column 6 of a 32-pixel-wide image starts at (15
// * 32 + 6) * 4 = 1944. Nothing is bounds-checked here, so callers must check the image's size
// first.
Pixel pixel_at(const platform::RgbaImage& image, uint32_t row, uint32_t column) {
  const size_t at = (size_t{row} * image.width + column) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

TEST(TrayIcon, DrawsTheDiscWithItsRingInTheStateColour) {
  struct Case {
    TrayState state;
    uint32_t row, column;
    Pixel expected;
  };
  // Ring pixels are the state's colour blended towards white at full alpha: 120, 180, 174 lies
  // about 44 % of the way from 15, 122, 112 to white. Corners keep the state's colour with alpha
  // 0.
  const Case cases[] = {
      {TrayState::kListening, 15, 15, {15, 122, 112, 255}},
      {TrayState::kListening, 15, 6, {120, 180, 174, 255}},
      {TrayState::kListening, 9, 9, {189, 218, 215, 255}},
      {TrayState::kListening, 0, 0, {15, 122, 112, 0}},
      {TrayState::kUnavailable, 15, 6, {214, 179, 129, 255}},
      {TrayState::kReady, 15, 15, {138, 151, 168, 255}},
      {TrayState::kPaused, 31, 31, {138, 151, 168, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.state) << " at " << c.row << "," << c.column);
    const auto image = draw_tray_icon(c.state);
    ASSERT_EQ(image.width, 32u);
    ASSERT_EQ(image.height, 32u);
    ASSERT_EQ(image.pixels.size(), 4096u);
    EXPECT_EQ(pixel_at(image, c.row, c.column), c.expected);
  }
  // Ready and paused share one icon, so the tooltip is what tells them apart.
  EXPECT_EQ(draw_tray_icon(TrayState::kReady), draw_tray_icon(TrayState::kPaused));
}

TEST(TrayIcon, TooltipNamesTheProductAndTheState) {
  EXPECT_EQ(tray_tooltip_text(TrayState::kReady), "Norquill: listo (Ctrl + Windows)");
  EXPECT_EQ(tray_tooltip_text(TrayState::kListening), "Norquill: escuchando");
  EXPECT_EQ(tray_tooltip_text(TrayState::kPaused), "Norquill: atajo en pausa");
  EXPECT_EQ(tray_tooltip_text(TrayState::kUnavailable), "Norquill: dictado no disponible");
}

class TrayTest : public ::testing::Test {
 protected:
  TrayTest() {
    app_.shell = &shell_;
    app_.tray = &tray_;
    app_.controller = &controller_;
    platform::WindowOptions main;
    main.label = "main";
    main_ = shell_.create_window(main).value();
  }

  platform::sim::SimShell shell_{platform::ShellOptions{}};
  Tray tray_;
  // Declared before controller_, whose initialiser moves the sender out; the receiver stays here
  // for the tests to read.
  std::pair<base::Sender<ControllerCommand>, base::Receiver<ControllerCommand>> channel_ =
      base::make_channel<ControllerCommand>();
  Controller controller_{std::move(channel_.first)};
  App app_;
  std::shared_ptr<platform::WebWindow> main_;
};

TEST_F(TrayTest, StartsAmberLoadingWithItsMenuAndKeepsAStateSetBeforeItExists) {
  ASSERT_TRUE(build_tray(app_).ok());
  auto* icon = shell_.tray();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->icon(), draw_tray_icon(TrayState::kUnavailable));
  // The icon equals the unavailable one, but loading has a tooltip of its own, so both are
  // checked.
  EXPECT_EQ(icon->tooltip(), "Norquill: cargando\u2026");
  std::vector<std::pair<std::string, std::string>> items;
  for (const auto& item : icon->menu()) items.emplace_back(item.id, item.text);
  EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{{"pause", "Pausar el atajo"},
                                                                     {"", ""},
                                                                     {"open", "Abrir panel"},
                                                                     {"", ""},
                                                                     {"quit", "Salir"}}));
  EXPECT_EQ(icon->menu()[0].kind, platform::TrayMenuItem::Kind::kCheck);
  EXPECT_FALSE(icon->menu()[0].checked);

  platform::sim::SimShell later_shell{platform::ShellOptions{}};
  Tray later;
  App later_app;
  later_app.shell = &later_shell;
  later_app.tray = &later;
  // With no icon yet, the state has to be remembered and then applied by build_tray in place of
  // the loading look.
  set_tray_state(later_app, TrayState::kReady);
  ASSERT_TRUE(build_tray(later_app).ok());
  EXPECT_EQ(later_shell.tray()->tooltip(), "Norquill: listo (Ctrl + Windows)");
  EXPECT_EQ(later_shell.tray()->icon(), draw_tray_icon(TrayState::kReady));
}

TEST_F(TrayTest, PauseItemSendsItsMarkToTheController) {
  ASSERT_TRUE(build_tray(app_).ok());
  ASSERT_TRUE(shell_.tray()->choose("pause"));
  ASSERT_TRUE(shell_.tray()->choose("pause"));
  std::vector<bool> sent;
  // Each choice flips the item's mark and sends the new value, so two choices give true, then
  // false. The loop ends once the channel is empty.
  while (auto command = channel_.second.try_recv()) {
    sent.push_back(std::get<cmd::SetPaused>(*command).paused);
  }
  EXPECT_EQ(sent, (std::vector<bool>{true, false}));
}

TEST_F(TrayTest, OpenAndLeftClickBringMainForwardAndQuitEndsWithZero) {
  ASSERT_TRUE(build_tray(app_).ok());
  // Hidden first, so that a visible window can only come from the click.
  ASSERT_TRUE(main_->hide().ok());
  shell_.tray()->left_click();
  EXPECT_TRUE(shell_.window_state("main")->visible);
  EXPECT_TRUE(shell_.window_state("main")->focused);

  ASSERT_TRUE(main_->hide().ok());
  ASSERT_TRUE(shell_.tray()->choose("open"));
  EXPECT_TRUE(shell_.window_state("main")->visible);
  // No exit code exists until quit is chosen; opening the panel must not set one.
  EXPECT_FALSE(shell_.exit_code());

  ASSERT_TRUE(main_->hide().ok());
  ASSERT_TRUE(shell_.tray()->choose("quit"));
  EXPECT_EQ(shell_.exit_code(), 0);
}

TEST_F(TrayTest, StatesAreIgnoredOnceShutdownBegan) {
  ASSERT_TRUE(build_tray(app_).ok());
  set_tray_state(app_, TrayState::kListening);
  EXPECT_EQ(shell_.tray()->tooltip(), "Norquill: escuchando");
  tray_.begin_shutdown();
  set_tray_state(app_, TrayState::kPaused);  // returns at once, nothing changes
  EXPECT_EQ(shell_.tray(), nullptr) << "the icon is released at shutdown";
}

}  // namespace
}  // namespace talmora::desktop
