/*
 * Checks the channel through which other threads give commands to the dictation controller, and
 * the flags shared across the process. Controller owns a sending end and send_controller_command
 * puts commands on it; the tests hold the receiving end themselves, so no controller loop runs
 * here. The channel stays open as long as some sender exists.
 */
#include "talmora/desktop/dictation/controller.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "talmora/desktop/dictation/dictation_flags.hpp"

namespace talmora::desktop {
namespace {

// Pins the number of each command, so a change to the command list that shifts a tag fails here.
TEST(ControllerChannel, TagsAreFixed) {
  EXPECT_EQ(command_tag(cmd::Hotkey{HotkeyEvent::kReleased}), 0);
  EXPECT_EQ(command_tag(cmd::SetPaused{true}), 1);
  EXPECT_EQ(command_tag(cmd::Reload{}), 2);
  EXPECT_EQ(command_tag(cmd::ArmText{std::nullopt}), 3);
  EXPECT_EQ(command_tag(cmd::KeepText{"x"}), 4);
  EXPECT_EQ(command_tag(cmd::LongText{std::vector<std::string>{"a"}}), 5);
}

TEST(ControllerChannel, CommandsFromManyThreadsArriveInEachSendersOrder) {
  auto [tx, rx] = base::make_channel<ControllerCommand>();
  Controller controller(std::move(tx));
  {
    std::jthread a([&] {
      for (int i = 0; i < 50; ++i)
        send_controller_command(controller, cmd::KeepText{"a" + std::to_string(i)});
    });
    std::jthread b([&] {
      for (int i = 0; i < 50; ++i)
        send_controller_command(controller, cmd::KeepText{"b" + std::to_string(i)});
    });
  }
  // Both threads were joined when the block above closed, so the 100 commands are already queued
  // and try_recv need not wait. The first letter tells the sender; the two may interleave freely,
  // but each one's numbers must rise without gaps.
  int next_a = 0, next_b = 0;
  for (int i = 0; i < 100; ++i) {
    auto command = rx.try_recv();
    ASSERT_TRUE(command);
    const auto& text = std::get<cmd::KeepText>(*command).text;
    if (text[0] == 'a')
      EXPECT_EQ(text, "a" + std::to_string(next_a++));
    else
      EXPECT_EQ(text, "b" + std::to_string(next_b++));
  }
  EXPECT_EQ(rx.try_recv(), std::nullopt);
}

TEST(ControllerChannel, ClosesForTheControllerOnlyWhenEverySenderIsGone) {
  auto [tx, rx] = base::make_channel<ControllerCommand>();
  auto controller = std::make_unique<Controller>(std::move(tx));
  auto forwarder = controller->clone_sender();
  send_controller_command(*controller, cmd::Reload{});
  controller.reset();
  // A command queued before the controller was destroyed is still delivered.
  EXPECT_TRUE(rx.recv().has_value());
  EXPECT_FALSE(rx.senders_gone());  // the forwarder's copy still holds it open
  forwarder = {};
  EXPECT_EQ(rx.recv(), std::nullopt);
}

TEST(ControllerChannel, ACommandAfterTheControllerEndedIsDroppedSilently) {
  auto [tx, rx] = base::make_channel<ControllerCommand>();
  Controller controller(std::move(tx));
  { auto ended = std::move(rx); }
  send_controller_command(controller, cmd::SetPaused{true});  // no error, no crash
  SUCCEED();
}

TEST(DictationFlags, StartFalseAndTheGenerationMovesOnAChangeOfUser) {
  // This is a reference to the shared flags, so the second read below sees the change made by
  // bump_user_generation.
  auto& flags = dictation_flags();
  EXPECT_FALSE(flags.shortcut_paused);
  EXPECT_FALSE(flags.capture_running);
  EXPECT_FALSE(flags.dictation_busy);
  uint64_t before = flags.user_generation;
  bump_user_generation();
  EXPECT_NE(flags.user_generation.load(), before);
}

}  // namespace
}  // namespace talmora::desktop
