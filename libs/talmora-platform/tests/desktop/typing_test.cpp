// Typing into a real GTK text field through XTest, reading it back through AT-SPI,
// and the foreground query naming the field's process.

#include <memory>

#include "child_app.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

// After gtest: Xlib defines macros (None, Bool) that clash with its names.
#include <X11/Xlib.h>

namespace talmora::platform {
namespace {

using testing::TextFieldApp;

TEST(TypingTest, UnicodeTextAndLineBreakArriveExactlyAndReadBackThroughAccessibility) {
  TALMORA_REQUIRE_DESKTOP();
  TextFieldApp field;
  ASSERT_TRUE(field.wait_focused());

  auto foreground = linux_backend::create_x11_foreground_query();
  ASSERT_TRUE(foreground.ok()) << foreground.error().message;
  std::optional<ForegroundWindow> front;
  ASSERT_TRUE(testing::eventually([&] {
    front = (*foreground)->foreground_window();
    return front && front->process_id == field.pid();
  }));
  EXPECT_EQ((*foreground)->process_file_name(field.pid()), "talmora_text_field_app");
  EXPECT_EQ((*foreground)->process_elevation(field.pid()), Elevation::kNo);
  auto rect = (*foreground)->window_rect(front->window);
  ASSERT_TRUE(rect);
  EXPECT_GE(rect->width, 500);

  auto injector = linux_backend::create_x11_key_injector();
  ASSERT_TRUE(injector.ok()) << injector.error().message;
  const std::string typed = "Ñandú, café 😀\nzweite Zeile ß€✓";
  auto report = (*injector)->type_text(typed);
  ASSERT_TRUE(report.ok()) << report.error().message;
  EXPECT_EQ(report->sent, report->expected);
  ASSERT_TRUE(testing::eventually([&] { return field.text() == typed; }))
      << "field holds: " << field.text();

  auto a11y = linux_backend::create_atspi_accessibility();
  ASSERT_TRUE(a11y.ok()) << a11y.error().message;
  auto element = (*a11y)->focused_element();
  ASSERT_TRUE(element);
  EXPECT_TRUE(element->is_text);
  EXPECT_EQ(element->process_id, field.pid());

  // Offsets count characters: the emoji is one, the line break is one.
  auto before = (*a11y)->text_before_caret(9);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->text, "Zeile ß€✓");
  auto whole = (*a11y)->text_before_caret(1000);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->text, typed);
  EXPECT_EQ(whole->start, 0);
  EXPECT_EQ(whole->caret, 30);

  auto caret = (*a11y)->caret_rect();
  ASSERT_TRUE(caret);
  EXPECT_EQ(caret->width, 1.0);
  EXPECT_GT(caret->height, 0.0);
  EXPECT_GE(caret->x, rect->x);
  EXPECT_LE(caret->x, rect->x + rect->width);

  // "café" on the first line: one rectangle; the whole text spans two lines.
  auto cafe = (*a11y)->range_rects(*element, 7, 11);
  ASSERT_EQ(cafe.size(), 1u);
  EXPECT_GT(cafe[0].width, 0.0);
  EXPECT_EQ((*a11y)->range_rects(*element, 0, 30).size(), 2u);
  EXPECT_TRUE((*a11y)->range_rects(FocusedElement{"otro", 0, true}, 0, 3).empty());
}

TEST(TypingTest, HeldModifierIsReleasedBeforeTyping) {
  TALMORA_REQUIRE_DESKTOP();
  TextFieldApp field;
  ASSERT_TRUE(field.wait_focused());
  // Ctrl held down (by another program) would turn "a" into Ctrl+A.
  ASSERT_EQ(std::system("xdotool keydown Control_L"), 0);
  auto injector = linux_backend::create_x11_key_injector();
  ASSERT_TRUE(injector.ok());
  auto report = (*injector)->type_text("abc");
  ASSERT_TRUE(report.ok());
  EXPECT_TRUE(testing::eventually([&] { return field.text() == "abc"; })) << field.text();
}

TEST(TypingTest, CaretAtStartGivesEmptyTextNotNothing) {
  TALMORA_REQUIRE_DESKTOP();
  TextFieldApp field;
  ASSERT_TRUE(field.wait_focused());
  auto a11y = linux_backend::create_atspi_accessibility();
  ASSERT_TRUE(a11y.ok());
  std::optional<CaretText> before;
  ASSERT_TRUE(testing::eventually([&] {
    before = (*a11y)->text_before_caret(4);
    return before.has_value();
  }));
  EXPECT_EQ(before->text, "");
  EXPECT_EQ(before->caret, 0);
}

struct DisplayClose {
  void operator()(Display* d) const {
    if (d) XCloseDisplay(d);
  }
};

// The dictation chord's key grab takes the focus from the field the moment the chord
// goes down, which may be right after the field took it: the field is still found,
// though no search for the focus ran in between.
TEST(TypingTest, AFieldFocusedJustBeforeAKeyGrabIsStillFoundDuringIt) {
  TALMORA_REQUIRE_DESKTOP();
  auto foreground = linux_backend::create_x11_foreground_query();
  ASSERT_TRUE(foreground.ok()) << foreground.error().message;
  auto a11y = linux_backend::create_atspi_accessibility(
      std::chrono::milliseconds(1500), [query = foreground->get()]() -> std::optional<int64_t> {
        auto window = query->foreground_window();
        return window ? window->process_id : std::nullopt;
      });
  ASSERT_TRUE(a11y.ok()) << a11y.error().message;
  std::unique_ptr<Display, DisplayClose> display(XOpenDisplay(nullptr));
  ASSERT_TRUE(display);

  TextFieldApp field;
  ASSERT_TRUE(field.wait_focused());
  ASSERT_EQ(XGrabKeyboard(display.get(), DefaultRootWindow(display.get()), False, GrabModeAsync,
                          GrabModeAsync, CurrentTime),
            GrabSuccess);
  XSync(display.get(), False);

  std::optional<FocusedElement> element;
  EXPECT_TRUE(testing::eventually([&] {
    element = (*a11y)->focused_element();
    return element && element->process_id == field.pid();
  })) << "the field was not found during the grab";
  EXPECT_TRUE((*a11y)->caret_rect());
  XUngrabKeyboard(display.get(), CurrentTime);
  XSync(display.get(), False);
}

}  // namespace
}  // namespace talmora::platform
