/*
 * Tests typing into a focused window against a simulated desktop, so that the text reaching a
 * field can be compared with the text requested. The usual path is to focus a window, anchor a
 * target from desktop(), call apply_typing_edit, then check the outcome and what the simulation
 * recorded. A failed edit carries both an error message and the untyped rest. Tests that need
 * other behaviour replace a pointer in their own copy of the Desktop. The last test calls the
 * focus guard directly, without typing.
 */
#include "talmora/inject/typing/typing_target.hpp"

#include <gtest/gtest.h>

#include "talmora/base/unicode.hpp"
#include "talmora/platform/sim/sim_desktop.hpp"

namespace talmora::inject {
namespace {

using platform::Elevation;
using platform::FocusedElement;
using platform::sim::SimDesktop;
using platform::sim::SimKeyInjector;
using platform::sim::SimWindow;

constexpr uint64_t kEditor = 1;       // gedit, process 100
constexpr uint64_t kEditorOther = 2;  // a second window of gedit
constexpr uint64_t kBrowser = 3;      // firefox, process 200
constexpr uint64_t kRootTool = 4;     // runs as another user
constexpr uint64_t kNoField = 5;      // a window without a text field

class Typing : public testing::Test {
 protected:
  // The two editor windows share process 100, so focus can move to another window while the
  // process stays the same. Focus starts on kEditor; a test with another target must call focus
  // before it anchors.
  Typing() {
    sim.add_window(SimWindow{kEditor, 100, "gedit", Elevation::kNo, {0, 0, 400, 300}});
    sim.add_window(SimWindow{kEditorOther, 100, "gedit", Elevation::kNo, {0, 0, 400, 300}});
    sim.add_window(SimWindow{kBrowser, 200, "firefox", Elevation::kNo, {0, 0, 400, 300}});
    sim.add_window(SimWindow{kRootTool, 300, "synaptic", Elevation::kYes, {0, 0, 400, 300}});
    SimWindow bare{kNoField, 400, "xclock", Elevation::kNo, {0, 0, 400, 300}};
    bare.has_text_field = false;
    sim.add_window(bare);
    sim.focus(kEditor);
  }
  // The result points into the fixture but is a separate object, so replacing a pointer in it
  // leaves later calls unaffected.
  Desktop desktop() { return Desktop{&sim, &sim, &keys, &clock}; }

  // Must stay declared before keys, whose initializer takes sim; members are built in declaration
  // order.
  SimDesktop sim;
  SimKeyInjector keys{sim};
  base::ManualClock clock;
};

TEST_F(Typing, TheWholeTextArrivesOneWordPerCall) {
  auto target = anchor_typing_target(desktop());
  auto outcome = apply_typing_edit(target, {"Paciente de 36,8 °C, ¿dolor?\r\nSí: ñandú 😀"});
  ASSERT_TRUE(outcome.ok()) << *outcome.error;
  // The CRLF of the input arrives as a single "\n", sent as a call of its own between the words.
  EXPECT_EQ(sim.field_text(kEditor), "Paciente de 36,8 °C, ¿dolor?\nSí: ñandú 😀");
  EXPECT_EQ(keys.typed(), (std::vector<std::string>{"Paciente ", "de ", "36,8 ", "°C, ", "¿dolor?",
                                                    "\n", "Sí: ", "ñandú ", "😀"}));
}

TEST_F(Typing, AnEmptyTextSendsNothingAndSucceeds) {
  auto target = anchor_typing_target(desktop());
  EXPECT_TRUE(apply_typing_edit(target, {""}).ok());
  EXPECT_TRUE(keys.typed().empty());
}

TEST_F(Typing, FocusMovedMidwayStopsAtTheNextWordAndKeepsOnlyTheUntypedRest) {
  struct Case {
    uint64_t moved_to;
    std::string description;
  };
  for (const Case& c : {Case{kBrowser, "anclado a gedit, ahora al frente firefox"},
                        Case{kEditorOther, "otra ventana de gedit"}}) {
    SCOPED_TRACE(c.description);
    // Both cases share one simulation, so focus and field are reset; the previous case left focus
    // elsewhere and "uno " in the editor.
    sim.focus(kEditor);
    sim.set_field(kEditor, "", 0);
    auto target = anchor_typing_target(desktop());
    int calls = 0;
    // Index 0 marks the first character of a call, so the focus moves as the second call, "dos ",
    // begins. That word misses the editor, yet it was already sent: the field keeps "uno " and the
    // untyped rest starts at "tres", not at "dos".
    keys.on_character([&](size_t index) {
      if (index == 0 && ++calls == 2) sim.focus(c.moved_to);
    });
    auto outcome = apply_typing_edit(target, {"uno dos tres\ncuatro"});
    // The hook captures calls and c by reference, so it must be removed before this iteration
    // ends.
    keys.on_character(nullptr);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(*outcome.error, "the focused window changed; typing paused");
    EXPECT_EQ(sim.field_text(kEditor), "uno ");
    EXPECT_EQ(outcome.untyped, "tres\ncuatro");
    EXPECT_FALSE(target_still_focused(target));
    EXPECT_EQ(describe_focus_change(target), c.description);
  }
}

TEST_F(Typing, AnElevatedTargetIsRefusedBeforeItsFirstKey) {
  sim.focus(kRootTool);
  auto target = anchor_typing_target(desktop());
  auto outcome = apply_typing_edit(target, {"hola mundo"});
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(*outcome.error, "elevated");
  EXPECT_EQ(outcome.untyped, "hola mundo");
  EXPECT_TRUE(keys.typed().empty());
  EXPECT_EQ(target_is_elevated(desktop()), Elevation::kYes);
}

TEST_F(Typing, ARefusalByAnOrdinaryTargetGivesBothCounts) {
  sim.focus(kNoField);
  auto target = anchor_typing_target(desktop());
  EXPECT_EQ(target.anchor.element_state, ElementState::kNone);
  auto outcome = apply_typing_edit(target, {"hola"});
  ASSERT_FALSE(outcome.ok());
  // Four characters at two events each make 8, and the window without a text field takes none of
  // them.
  EXPECT_EQ(*outcome.error, "the system accepted only 0 of 8 keyboard events");
  EXPECT_EQ(outcome.untyped, "hola");
}

// Takes only the first `accept` characters of each call.
class ShortKeys final : public platform::KeyInjector {
 public:
  explicit ShortKeys(size_t accept) : accept_(accept) {}
  base::Status release_modifiers() override { return {}; }
  // The report counts characters, not key events: for "a😀bc " with a limit of 2 it says 2 of 5,
  // which the caller has to convert into events for its message.
  base::Result<platform::TypingReport> type_text(std::string_view utf8) override {
    const size_t n = base::count_chars(utf8);
    return platform::TypingReport{std::min(n, accept_), n};
  }

 private:
  size_t accept_;
};

TEST_F(Typing, AShortCountCountsKeyEventsWithSurrogatePairsWhole) {
  ShortKeys keys2(2);
  Desktop d = desktop();
  d.keys = &keys2;
  auto target = anchor_typing_target(d);
  auto outcome = apply_typing_edit(target, {"a😀bc fin"});
  ASSERT_FALSE(outcome.ok());
  // "a😀bc ": 2 + 4 + 2 + 2 + 2 events; "a" and the emoji went through.
  EXPECT_EQ(*outcome.error, "the system accepted only 6 of 12 keyboard events");
  EXPECT_EQ(outcome.untyped, "bc fin");
}

TEST_F(Typing, NotepadGetsOneCharacterPerCallWithAPauseAfterEach) {
  sim.add_window(SimWindow{9, 900, "notepad.exe", Elevation::kNo, {0, 0, 400, 300}});
  sim.focus(9);
  Desktop d = desktop();
  d.clock = &base::system_clock();
  EXPECT_EQ(pacing_for_foreground(d),
            (TypingPacing{std::chrono::milliseconds(10), /*per_character=*/true}));
  auto target = anchor_typing_target(d);
  ASSERT_TRUE(apply_typing_edit(target, {"sí 😀"}).ok());
  // With ordinary pacing "sí " would be one call; here even the space is sent separately.
  EXPECT_EQ(keys.typed(), (std::vector<std::string>{"s", "í", " ", "😀"}));
  EXPECT_EQ(sim.field_text(9), "sí 😀");

  sim.focus(kEditor);
  // Pacing follows the window in front at the time of the call, so the same Desktop now gives the
  // default.
  EXPECT_EQ(pacing_for_foreground(d), TypingPacing{});
  EXPECT_EQ(foreground_process_name(d), "gedit");
}

// The focused element as a test sets it; the window part comes from the sim desktop.
class FocusAccessibility final : public platform::Accessibility {
 public:
  // Set once before anchoring and again before the guard runs, to imitate a focus change inside
  // one window; nullopt means no element is reported.
  std::optional<FocusedElement> focused;
  std::optional<FocusedElement> focused_element() override { return focused; }
  std::optional<platform::CaretText> text_before_caret(int64_t) override { return {}; }
  std::optional<platform::ScreenRect> caret_rect() override { return {}; }
  std::vector<platform::ScreenRect> range_rects(const FocusedElement&, int64_t, int64_t) override {
    return {};
  }
};

TEST_F(Typing, TheGuardAdoptsATextFieldOnceWhenTheAnchorWasNoTextElement) {
  const FocusedElement frame{"frame", 100, false};
  const FocusedElement field{"field", 100, true};
  const FocusedElement other_field{"other", 100, true};
  const FocusedElement button{"button", 100, false};
  struct Case {
    std::optional<FocusedElement> anchored;
    std::optional<FocusedElement> now;
    bool passes;
    ElementState state_after;
  };
  // Each row gives the element at anchoring, the element now, whether the guard passes and the
  // state afterwards. From frame, a move to field is adopted but a move to button is refused. With
  // no element at anchoring the guard passes and the state stays kNone, even when a field appears.
  const Case cases[] = {
      {field, field, true, ElementState::kHeld},
      {field, other_field, false, ElementState::kHeld},
      // No answer (a target still busy with the keys sent): the window check stands.
      {field, std::nullopt, true, ElementState::kHeld},
      {frame, field, true, ElementState::kAdopted},
      {frame, button, false, ElementState::kHeld},
      {std::nullopt, field, true, ElementState::kNone},
      {std::nullopt, std::nullopt, true, ElementState::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchored ? c.anchored->id : "no element");
    SCOPED_TRACE(c.now ? c.now->id : "no element now");
    FocusAccessibility a11y;
    Desktop d = desktop();
    d.accessibility = &a11y;
    a11y.focused = c.anchored;
    auto target = anchor_typing_target(d);
    a11y.focused = c.now;
    // The guard can change the anchor, so the state is read after this call and every row anchors
    // a new target.
    EXPECT_EQ(target_still_focused(target), c.passes);
    EXPECT_EQ(target.anchor.element_state, c.state_after);
  }
  // Adopted once: a move to a second text field afterwards stops typing.
  FocusAccessibility a11y;
  Desktop d = desktop();
  d.accessibility = &a11y;
  a11y.focused = frame;
  auto target = anchor_typing_target(d);
  a11y.focused = field;
  ASSERT_TRUE(target_still_focused(target));
  a11y.focused = other_field;
  EXPECT_FALSE(target_still_focused(target));
  EXPECT_EQ(describe_focus_change(target), "otro control dentro de gedit");
  // The comparison is with the adopted field, not the original frame, so returning to it counts as
  // the same focus.
  a11y.focused = field;
  EXPECT_EQ(describe_focus_change(target), "mismo foco en gedit");
}

}  // namespace
}  // namespace talmora::inject
