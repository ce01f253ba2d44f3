/*
 * Checks the simulated desktop together with the key injector that types into it. The injector
 * sends each text to whichever window of the desktop has the focus, so the tests steer typing by
 * moving the focus and then read back the field, the caret and the rectangles. Refused or
 * interrupted typing comes back as an error with a count, and a queue of expected texts is
 * compared with what was typed.
 */
#include "talmora/platform/sim/sim_desktop.hpp"

#include <gtest/gtest.h>

namespace talmora::platform::sim {
namespace {

// Each test starts with three windows: an ordinary one with the focus, an elevated one, and one
// whose last argument leaves it without a text field. The desktop has to be declared before the
// injector, which is built from it.
class SimDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_.add_window({1, 100, "writer", Elevation::kNo, {0, 0, 800, 600}});
    desktop_.add_window({2, 200, "admin-tool", Elevation::kYes, {900, 0, 400, 300}});
    desktop_.add_window({3, 300, "viewer", Elevation::kNo, {0, 700, 400, 300}, false});
    desktop_.focus(1);
  }
  SimDesktop desktop_;
  SimKeyInjector injector_{desktop_};
};

TEST_F(SimDesktopTest, TypingReplacesTheSelectionAndTheTextBeforeTheCaretFollows) {
  struct Case {
    std::string text;
    size_t caret;
    std::optional<size_t> selection_end;
    std::string typed;
    std::string result;
    std::string before;  // 4 characters before the caret afterwards
  };
  // Positions count characters, not UTF-8 bytes. In the third case the caret at 5 stands after
  // "Ñandú", which is 7 bytes long; typing a space and an emoji moves it to 7, and the 4
  // characters before it are "dú 😀". In the second case the selection from 3 to 6 is replaced, so
  // "def" gives way to "X".
  const std::vector<Case> cases = {
      {"", 0, std::nullopt, "Hola", "Hola", "Hola"},
      {"abcdef", 3, 6, "X", "abcX", "abcX"},
      {"Ñandú café", 5, std::nullopt, " 😀", "Ñandú 😀 café", "dú 😀"},
      {"fin", 3, std::nullopt, "\nsigue", "fin\nsigue", "igue"},
  };
  for (const auto& c : cases) {
    desktop_.set_field(1, c.text, c.caret, c.selection_end);
    auto report = injector_.type_text(c.typed);
    ASSERT_TRUE(report.ok()) << c.typed;
    EXPECT_EQ(report->sent, report->expected);
    EXPECT_EQ(desktop_.field_text(1), c.result);
    auto before = desktop_.text_before_caret(4);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->text, c.before) << c.result;
  }
}

TEST_F(SimDesktopTest, ASelectionIsLeftOutOfTheTextBeforeTheCaretButNotOfTheCaretRect) {
  desktop_.set_field(1, "abcdef", 3, 6);
  auto before = desktop_.text_before_caret(8);
  ASSERT_TRUE(before);
  // Asking for 8 characters where only 3 precede the caret gives those 3, not an error.
  EXPECT_EQ(before->text, "abc");
  EXPECT_EQ(before->caret, 3);
  EXPECT_EQ(before->selection_end, 6);
  // Characters are 8 wide from x = 10: the caret after the selection is at 10 + 6 * 8.
  EXPECT_EQ(desktop_.caret_rect(), (ScreenRect{58, 10, 1, 16}));
}

TEST_F(SimDesktopTest, RangeRectanglesGiveOneRectanglePerLine) {
  // The text is 5 + 1 + 9 = 15 characters with its line break, so the caret is at the very end.
  desktop_.set_field(1, "dolor\nabdominal", 15);
  auto element = desktop_.focused_element();
  ASSERT_TRUE(element);
  // Five characters of 8 make a width of 40. In the full range below, the second line starts 16
  // lower, at y = 26, and its nine characters are 72 wide; the line break adds no width.
  EXPECT_EQ(desktop_.range_rects(*element, 0, 5), (std::vector<ScreenRect>{{10, 10, 40, 16}}));
  EXPECT_EQ(desktop_.range_rects(*element, 0, 15),
            (std::vector<ScreenRect>{{10, 10, 40, 16}, {10, 26, 72, 16}}));
  desktop_.focus(3);
  EXPECT_TRUE(desktop_.range_rects(*element, 0, 5).empty()) << "another element in front";
}

TEST_F(SimDesktopTest, ElevatedOrFieldlessTargetsRefuseAndTheCountSaysHowFarTypingGot) {
  desktop_.focus(2);
  auto refused = injector_.type_text("hola");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "the system accepted only 0 of 4 keyboard events");
  EXPECT_EQ(desktop_.process_elevation(200), Elevation::kYes);
  EXPECT_EQ(desktop_.process_elevation(999), Elevation::kUnknown);

  // The focus moves to a window without a field after two characters.
  desktop_.focus(1);
  desktop_.set_field(1, "", 0);
  // The callback sees the index of the character being typed, so moving the focus at 2 leaves "ab"
  // in the first field and stops the rest.
  injector_.on_character([&](size_t i) {
    if (i == 2) desktop_.focus(3);
  });
  auto cut = injector_.type_text("abcd");
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().message, "the system accepted only 2 of 4 keyboard events");
  EXPECT_EQ(desktop_.field_text(1), "ab");
  EXPECT_FALSE(desktop_.focused_element());
  EXPECT_EQ(desktop_.foreground_window(), (ForegroundWindow{3, 300}));
  EXPECT_EQ(desktop_.process_file_name(300), "viewer");
}

TEST_F(SimDesktopTest, ExpectedNextQueueCatchesWrongMissingAndExtraTexts) {
  desktop_.set_field(1, "", 0);
  injector_.expect_next("uno");
  injector_.expect_next("dos");
  ASSERT_TRUE(injector_.type_text("uno").ok());
  // Checking does not empty the queue: "dos" is still waiting, and the next text typed is matched
  // against it.
  EXPECT_FALSE(injector_.verify().ok()) << "dos was never typed";
  ASSERT_TRUE(injector_.type_text("tres").ok());
  ASSERT_TRUE(injector_.type_text("cuatro").ok());
  auto problems = injector_.verify();
  ASSERT_FALSE(problems.ok());
  // Each typed text uses up one expectation even when it differs, so "tres" consumes "dos" and
  // "cuatro" then finds the queue empty.
  EXPECT_EQ(problems.error().message, "expected: dos typed: tres\nunexpected: cuatro\n");
  EXPECT_EQ(injector_.typed(), (std::vector<std::string>{"uno", "tres", "cuatro"}));
}

}  // namespace
}  // namespace talmora::platform::sim
