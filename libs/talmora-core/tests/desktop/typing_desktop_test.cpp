// Typing into a real GTK text field through XTest with the focus guard on, the typist
// reading the caret context through AT-SPI, and the focus moving away mid-text.

#include <cstdio>
#include <optional>

#include "child_app.hpp"
#include "talmora/core/typist/typist.hpp"
#include "talmora/inject/locate/caret_location.hpp"
#include "talmora/inject/typing/typing_target.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::core {
namespace {

using platform::testing::eventually;
using platform::testing::TextFieldApp;

// Owns the three real X11 and AT-SPI services that a typing target works with. A service that
// fails to start leaves its pointer null, so a test checks ok() before it calls anything else
// here.
class LinuxDesktop {
 public:
  LinuxDesktop() {
    auto f = platform::linux_backend::create_x11_foreground_query();
    auto a = platform::linux_backend::create_atspi_accessibility(std::chrono::milliseconds(800));
    auto k = platform::linux_backend::create_x11_key_injector();
    if (f.ok()) foreground = std::move(f.value());
    if (a.ok()) accessibility = std::move(a.value());
    if (k.ok()) keys = std::move(k.value());
  }
  bool ok() const { return foreground && accessibility && keys; }
  // Lends plain pointers, so this object, and with_keys if given, must outlive the result. Passing
  // with_keys swaps only the injector; the window and focus queries stay the real ones.
  inject::Desktop desktop(platform::KeyInjector* with_keys = nullptr) const {
    return inject::Desktop{foreground.get(), accessibility.get(),
                           with_keys ? with_keys : keys.get(), &base::system_clock()};
  }
  // Waits until the field's process is in front and its text element has the focus.
  bool wait_for(const TextFieldApp& field) const {
    // Window and text element come from two separate sources, X11 and AT-SPI, and one may report
    // the new focus before the other. Typing starts only when both name the field's process.
    return eventually([&] {
      auto front = foreground->foreground_window();
      auto element = accessibility->focused_element();
      return front && front->process_id == field.pid() && element &&
             element->process_id == field.pid() && element->is_text;
    });
  }

  std::unique_ptr<platform::ForegroundQuery> foreground;
  std::unique_ptr<platform::Accessibility> accessibility;
  std::unique_ptr<platform::KeyInjector> keys;
};

// A text field started first and focused, then the desktop that must see it in front.
class TypingDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { TALMORA_REQUIRE_DESKTOP(); }

  // An ASSERT in here returns only from this helper, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE; otherwise a test would go on and dereference an empty optional.
  void open_field() {
    field_.emplace();
    ASSERT_TRUE(field_->wait_focused());
    linux_.emplace();
    ASSERT_TRUE(linux_->ok());
    ASSERT_TRUE(linux_->wait_for(*field_));
  }

  std::optional<TextFieldApp> field_;
  std::optional<LinuxDesktop> linux_;
};

TEST_F(TypingDesktopTest, ADictatedTextArrivesExactlyAndTheCaretIsReadBack) {
  ASSERT_NO_FATAL_FAILURE(open_field());
  TextFieldApp& field = *field_;
  LinuxDesktop& linux = *linux_;

  // Degree and micro signs, accents, inverted marks, curly quotes and a dash: one lost or altered
  // character fails the exact comparison below.
  const std::string text =
      "Paciente de 36,8 °C, ¿dolor? Sí: ñandú, pingüino, µg, 5 %, “comillas” — fin.";
  auto target = inject::anchor_typing_target(linux.desktop());
  EXPECT_EQ(target.anchor.element_state, inject::ElementState::kHeld);
  auto outcome = inject::apply_typing_edit(target, {text});
  ASSERT_TRUE(outcome.ok()) << *outcome.error;
  // Polled, because the field is another process and handles the keys in its own time after the
  // injector has returned.
  EXPECT_TRUE(eventually([&] { return field.text() == text; })) << field.text();

  // The limit counts from the caret backwards, so four characters of the text give its last word
  // with the full stop.
  EXPECT_EQ(inject::text_before_caret(linux.desktop(), 4), "fin.");
  auto caret = inject::caret_rect(linux.desktop());
  auto window = inject::foreground_window_rect(linux.desktop());
  ASSERT_TRUE(caret && window);
  EXPECT_EQ(caret->width, 1.0);
  EXPECT_GT(caret->height, 0.0);
  EXPECT_GT(caret->x, window->x);
  EXPECT_LT(caret->x, window->x + window->width);
  EXPECT_GT(caret->y, window->y);
  // The whole height of the caret must lie within the window, so a position relative to the wrong
  // origin is likely to show up here.
  EXPECT_LT(caret->y + caret->height, window->y + window->height);

  // The terms of the text are found where they are drawn.
  auto range = inject::open_focused_text(linux.desktop(), 200);
  ASSERT_TRUE(range);
  // One list of rectangles comes back for each term, and "ñandú" must give exactly one. Its
  // accented letters would shift the match if offsets were counted in bytes instead of characters.
  auto rects = inject::range_rectangles(linux.desktop(), *range, {"ñandú", "fin"});
  ASSERT_EQ(rects.size(), 2u);
  ASSERT_EQ(rects[0].size(), 1u);
  EXPECT_GT(rects[0][0].width, 0.0);
  EXPECT_GE(rects[0][0].x, window->x);
}

TEST_F(TypingDesktopTest, AfterAFullStopTheTypistStartsWithASpaceAndACapital) {
  ASSERT_NO_FATAL_FAILURE(open_field());
  TextFieldApp& field = *field_;
  LinuxDesktop& linux = *linux_;
  ASSERT_TRUE(linux.keys->type_text("Hola.").ok());
  ASSERT_TRUE(eventually([&] { return field.text() == "Hola."; }));

  auto target = inject::anchor_typing_target(linux.desktop());
  auto before = inject::text_before_caret(linux.desktop(), 4);
  EXPECT_EQ(before, "ola.");
  // The context "ola." ends in a full stop, so the prefix becomes " " and capitalise is true.
  // adjust_first_letter then leaves the first letter as the dictation rules made it.
  Typist typist = caret_context(Typist(text::build_processor({}, {}, false, nullptr)), before);
  // The spoken "punto" becomes the full stop, so the edit is " Presenta fiebre." with its leading
  // space.
  auto edit = plan_typing(typist, {"presenta", "fiebre", "punto"});
  ASSERT_TRUE(edit);
  ASSERT_TRUE(inject::apply_typing_edit(target, *edit).ok());
  EXPECT_TRUE(eventually([&] { return field.text() == "Hola. Presenta fiebre."; })) << field.text();
}

// Types with the X11 injector and, after the given number of calls, activates another
// window, as a user clicking elsewhere in the middle of a long text.
class SwitchingKeys final : public platform::KeyInjector {
 public:
  SwitchingKeys(platform::KeyInjector& keys, int after_calls, uint64_t other)
      : keys_(keys), after_(after_calls), other_(other) {}
  base::Status release_modifiers() override { return keys_.release_modifiers(); }
  base::Result<platform::TypingReport> type_text(std::string_view utf8) override {
    auto r = keys_.type_text(utf8);
    // Equality makes the switch happen once, after the text of that call has gone out. With --sync
    // xdotool waits for the window to become active, so the next focus check already sees it in
    // front.
    if (++calls_ == after_) {
      const std::string command =
          "xdotool windowactivate --sync " + std::to_string(other_) + " >/dev/null 2>&1";
      switched_ = std::system(command.c_str()) == 0;
    }
    return r;
  }
  // Lets the test tell a failed xdotool call from a guard that did not notice the switch.
  bool switched() const { return switched_; }

 private:
  platform::KeyInjector& keys_;
  int after_;
  uint64_t other_;
  int calls_ = 0;
  bool switched_ = false;
};

TEST_F(TypingDesktopTest, FocusMovedToAnotherWindowStopsTypingAndKeepsTheUntypedRest) {
  LinuxDesktop linux;
  ASSERT_TRUE(linux.ok());
  TextFieldApp other;
  ASSERT_TRUE(other.wait_focused());
  ASSERT_TRUE(linux.wait_for(other));
  // The other field starts first so that its window id can be read while it is in front; the
  // second field then takes the focus and becomes the target.
  const uint64_t other_window = linux.foreground->foreground_window()->window;
  TextFieldApp field;
  ASSERT_TRUE(field.wait_focused());
  ASSERT_TRUE(linux.wait_for(field));

  // The third call ends after "tres ", so the fourth piece is the first that must be held back.
  SwitchingKeys keys(*linux.keys, 3, other_window);
  auto target = inject::anchor_typing_target(linux.desktop(&keys));
  auto outcome = inject::apply_typing_edit(
      target, {"uno dos tres cuatro cinco seis siete ocho nueve diez once doce"});
  ASSERT_TRUE(keys.switched());
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(*outcome.error, "the focused window changed; typing paused");
  // Typed and untyped parts together give the whole text again: the space after "tres" was typed,
  // so the rest starts at "cuatro" without one.
  EXPECT_EQ(outcome.untyped, "cuatro cinco seis siete ocho nueve diez once doce");
  EXPECT_TRUE(eventually([&] { return field.text() == "uno dos tres "; })) << field.text();
  EXPECT_EQ(other.text(), "");
  // Both fields run the same program, so the two names are equal although the windows differ.
  EXPECT_EQ(inject::describe_focus_change(target),
            "anclado a talmora_text_field_app, ahora al frente talmora_text_field_app");
}

TEST_F(TypingDesktopTest, AHeldControlKeyDoesNotTurnTypedTextIntoShortcuts) {
  ASSERT_NO_FATAL_FAILURE(open_field());
  TextFieldApp& field = *field_;
  LinuxDesktop& linux = *linux_;
  // Gives a wrongly triggered select-all or undo something to damage, so that it shows in the
  // final text.
  ASSERT_TRUE(linux.keys->type_text("previo ").ok());
  ASSERT_TRUE(eventually([&] { return field.text() == "previo "; }));
  // The key stays down after xdotool exits, as if a user kept holding it while the text is typed.
  ASSERT_EQ(std::system("xdotool keydown Control_L"), 0);
  auto target = inject::anchor_typing_target(linux.desktop());
  auto outcome = inject::apply_typing_edit(target, {"a va z"});
  (void)std::system("xdotool keyup Control_L");
  // Checked only after the keyup: a failed ASSERT leaves the test at once and would leave Ctrl
  // down for the tests that follow.
  ASSERT_TRUE(outcome.ok()) << *outcome.error;
  // Ctrl+A, Ctrl+V or Ctrl+Z would have selected, pasted or undone instead.
  EXPECT_TRUE(eventually([&] { return field.text() == "previo a va z"; })) << field.text();
}

}  // namespace
}  // namespace talmora::core
