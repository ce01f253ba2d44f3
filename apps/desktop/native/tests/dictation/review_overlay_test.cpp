/*
 * Drives the overlay that marks medical terms on screen, using a simulated shell and desktop and a
 * clock the test moves by hand. Showing it starts a refresh that runs beside the test: each pass
 * reads the field in front, places the review window over a monitor, sends the boxes as an event
 * and sleeps 400 ms. Tests therefore wait for a sleep to begin before they look at the window or
 * the event log. Hiding it, or the closing of the window typed into, ends the refresh and sends
 * one empty payload.
 */
#include "talmora/desktop/dictation/review_overlay.hpp"

#include <gtest/gtest.h>

#include "stepping_clock.hpp"
#include "talmora/desktop/dictation/floating_window.hpp"
#include "talmora/platform/sim/sim_desktop.hpp"
#include "talmora/platform/sim/sim_shell.hpp"
#include "window_event_log.hpp"

namespace talmora::desktop {
namespace {

using platform::Elevation;
using platform::MonitorInfo;
using platform::ScreenRect;
using platform::sim::SimDesktop;
using platform::sim::SimShell;
using platform::sim::SimWindow;
using test_support::WindowEventLog;
using text::TermFinding;
using text::TermKind;

// The two monitors differ in scale and work area, so a box or window placed by the wrong one shows
// in the numbers. The first loses 40 pixels at the bottom (1080 against 1040), while the second is
// usable in full.
const std::vector<MonitorInfo> kOverlayMonitors = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true},
    {{1920, 0, 2880, 1620}, {1920, 0, 2880, 1620}, 1.5, false},
};

TEST(ReviewBoxes, LogicalPixelsOfTheOverlayWithEmptyRectanglesDropped) {
  // With origin (1920, 0) and scale 1.5, the first rectangle becomes x (1950 - 1920) / 1.5 = 20, y
  // 30 / 1.5 = 20, width 60 / 1.5 = 40 and height 15 / 1.5 = 10. The three in the middle have a
  // zero or negative side and are dropped.
  const std::vector<ScreenRect> rects = {{1950, 30, 60, 15},
                                         {1950, 45, 0, 15},
                                         {1950, 45, 30, 0},
                                         {1920, 0, -3, 15},
                                         {1980, 60, 3, 1.5}};
  EXPECT_EQ(
      base::write_json_compact(review_boxes(rects, {1920, 0, 1.5})),
      R"([{"x":20.0,"y":20.0,"width":40.0,"height":10.0},{"x":40.0,"y":40.0,"width":2.0,"height":1.0}])");
  // Origins left of the primary monitor are negative: -100 - (-200) = 100.
  EXPECT_EQ(base::write_json_compact(review_boxes({{-100, 50, 20, 10}}, {-200, 0, 1.0})),
            R"([{"x":100.0,"y":50.0,"width":20.0,"height":10.0}])");
}

TEST(ReviewPayload, KeysInOrderAndAnItemPerFinding) {
  // Offsets count characters with the end exclusive: "abdomen" starts at 14 and ends at 21. The
  // box lists run parallel to the findings, so a finding without boxes still needs its empty list.
  const std::vector<TermFinding> findings = {
      {"paracetamol", {"paroxetina"}, 0, 11, TermKind::kMedicamento},
      {"abdomen", {}, 14, 21, TermKind::kAnatomia}};
  EXPECT_EQ(
      base::write_json_compact(
          review_payload("paracetamol y abdomen", findings, {{{10, 20, 30, 40}}, {}}, {})),
      R"({"text":"paracetamol y abdomen","items":[)"
      R"({"kind":"medicamento","text":"paracetamol","confusable":["paroxetina"],)"
      R"("startChar":0,"endChar":11,"boxes":[{"x":10.0,"y":20.0,"width":30.0,"height":40.0}]},)"
      R"({"kind":"anatomia","text":"abdomen","confusable":[],"startChar":14,"endChar":21,)"
      R"("boxes":[]}]})");
}

// The sim desktop, with windows that can be closed.
class ClosingForeground final : public platform::ForegroundQuery {
 public:
  explicit ClosingForeground(SimDesktop& sim) : sim_(sim) {}
  // Number of the window that counts as closed. Zero matches neither window of the fixture. It is
  // atomic because the test sets it while the refresh is running on another thread.
  std::atomic<uint64_t> closed{0};
  std::optional<platform::ForegroundWindow> foreground_window() override {
    return sim_.foreground_window();
  }
  std::optional<ScreenRect> window_rect(uint64_t window) override {
    // A closed window is reported by having no rectangle; the other queries still go to the sim.
    if (window == closed) return std::nullopt;
    return sim_.window_rect(window);
  }
  std::optional<std::string> process_file_name(int64_t id) override {
    return sim_.process_file_name(id);
  }
  Elevation process_elevation(int64_t id) override { return sim_.process_elevation(id); }

 private:
  SimDesktop& sim_;
};

// The offsets in findings() point into this text: "paracetamol" is 13 to 24 and "dolor abdominal"
// 27 to 42, where 42 is also the length of the whole text.
constexpr char kText[] = "Paciente con paracetamol y dolor abdominal";
constexpr char kEmpty[] = R"(review review {"text":"","items":[]})";

class Overlay : public testing::Test {
 protected:
  Overlay() {
    // On the monitor scaled 1.5: characters 6 x 15 pixels from (1950, 105).
    editor_at(1940);
    // A window without a text field, on the first monitor, for the case where there is no text to
    // locate the terms in.
    SimWindow bare{2, 200, "xclock", Elevation::kNo, {100, 100, 50, 50}};
    bare.has_text_field = false;
    sim.add_window(bare);
    sim.focus(1);
    sim.set_field(1, kText, 42);
    context.shell = &shell;
    // Window queries go through the wrapper, so that a test can close a window, while the second
    // interface is served by the sim itself.
    context.desktop = inject::Desktop{&foreground, &sim};
    context.events = &sink;
    context.clock = &clock;
    context.escape_armed = &escape_armed;
  }
  // Calling it again with the same window number moves the editor. The field begins 10 pixels
  // inside the window, so x = 1925 puts the first character at 1935.
  void editor_at(double x) {
    SimWindow editor{1, 100, "gedit", Elevation::kNo, {x, 95, 600, 300}};
    editor.field_origin = ScreenRect{10, 10, 6, 15};
    sim.add_window(editor);
  }
  std::vector<TermFinding> findings() const {
    // The third term does not occur in kText and its offsets lie past the end, so it must keep its
    // item but have no boxes.
    return {{"paracetamol", {"paroxetina"}, 13, 24, TermKind::kMedicamento},
            {"dolor abdominal", {}, 27, 42, TermKind::kEnfermedad},
            {"ausente", {}, 50, 57, TermKind::kEnfermedad}};
  }
  // Builds the log line expected for findings(). The arguments are the contents of the first two
  // "boxes" arrays, and the third stays empty.
  static std::string payload(const std::string& boxes1, const std::string& boxes2) {
    return std::string("review review {\"text\":\"") + kText +
           R"(","items":[{"kind":"medicamento","text":"paracetamol","confusable":["paroxetina"],)"
           R"("startChar":13,"endChar":24,"boxes":[)" +
           boxes1 +
           R"(]},{"kind":"enfermedad","text":"dolor abdominal","confusable":[],)"
           R"("startChar":27,"endChar":42,"boxes":[)" +
           boxes2 +
           R"(]},{"kind":"enfermedad","text":"ausente","confusable":[],"startChar":50,)"
           R"("endChar":57,"boxes":[]}]})";
  }
  // The window must have been created first, since the optional is dereferenced unchecked.
  platform::sim::SimWindowState review() { return *shell.window_state("review"); }

  SimShell shell{{}, kOverlayMonitors};
  SimDesktop sim;
  // Declared after sim because it keeps a reference to it. The context points at these members
  // too, and each overlay is a local of its test, so it is gone before they are.
  ClosingForeground foreground{sim};
  WindowEventLog sink;
  test_support::SteppingClock clock;
  core::WatchedFlag escape_armed;
  ReviewContext context;
};

TEST_F(Overlay, MarksTheTermsOverTheirMonitorEvery400MsUntilCleared) {
  ASSERT_TRUE(create_review_window(shell).ok());
  EXPECT_TRUE(review().ignores_cursor);
  EXPECT_FALSE(review().visible);
  ReviewOverlay overlay(context);
  auto stop = overlay.show(kText, findings(), 42);
  EXPECT_TRUE(escape_armed);
  // The refresh sleeps only after its pass, so once the first sleep has begun the window and the
  // event can be checked without a race.
  ASSERT_TRUE(clock.wait_for_sleeps(1));
  EXPECT_TRUE(review().visible);
  EXPECT_FALSE(review().last_show_activated);
  EXPECT_EQ(review().position, (platform::PhysicalPoint{1920, 0}));
  EXPECT_EQ(review().inner, (platform::PhysicalSize{2880, 1620}));
  // "paracetamol" starts at 1950 + 13 * 6 = 2028, which gives (2028 - 1920) / 1.5 = 72. Its 11
  // characters are 66 pixels wide, or 44 logical ones, and y is 105 / 1.5 = 70.
  const std::string first = payload(R"({"x":72.0,"y":70.0,"width":44.0,"height":10.0})",
                                    R"({"x":128.0,"y":70.0,"width":60.0,"height":10.0})");
  EXPECT_EQ(sink.sent(), std::vector<std::string>{first});

  // The user scrolls the text 15 pixels left: the next pass marks the new places.
  editor_at(1925);
  ASSERT_TRUE(clock.step(std::chrono::milliseconds(400)));
  ASSERT_EQ(sink.sent().size(), 2u);
  EXPECT_EQ(sink.sent()[1], payload(R"({"x":62.0,"y":70.0,"width":44.0,"height":10.0})",
                                    R"({"x":118.0,"y":70.0,"width":60.0,"height":10.0})"));

  overlay.hide(stop);
  EXPECT_FALSE(review().visible);
  EXPECT_FALSE(escape_armed);
  EXPECT_EQ(sink.sent().back(), kEmpty);
  // Cleared once: a second clearing sends nothing, and the refresh has ended.
  overlay.hide(stop);
  // Time is advanced without waiting for another sleep, because an ended refresh will not sleep
  // again. Two seconds would hold five more passes, yet the log stays at three events: the two
  // markings and the empty one.
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(sink.sent().size(), 3u);
}

TEST_F(Overlay, WithoutTheTextOfTheFieldTheTermsHaveNoBoxesAndTheWindowGoesOverTheWindowInFront) {
  ASSERT_TRUE(create_review_window(shell).ok());
  sim.focus(2);
  ReviewOverlay overlay(context);
  auto stop = overlay.show(kText, findings(), 42);
  ASSERT_TRUE(clock.wait_for_sleeps(1));
  EXPECT_EQ(sink.sent(), std::vector<std::string>{payload("", "")});
  // The bare window lies on the first monitor, so the overlay takes that monitor's work area, 1040
  // high and not 1080.
  EXPECT_EQ(review().position, (platform::PhysicalPoint{0, 0}));
  EXPECT_EQ(review().inner, (platform::PhysicalSize{1920, 1040}));
  overlay.hide(stop);
}

TEST_F(Overlay, AFieldThatTakesInTheLastKeysLateIsReadAgainUntilItHoldsTheTypedText) {
  ASSERT_TRUE(create_review_window(shell).ok());
  // The editor has not yet taken in the last two keys when the overlay first reads it.
  sim.set_field(1, std::string("Nota. Paciente con paracetamol y dolor abdomin"), 46);
  ReviewOverlay overlay(context);
  auto stop = overlay.show(kText, findings(), 42);
  ASSERT_TRUE(clock.wait_for_sleeps(1));
  EXPECT_EQ(sink.sent().back(), payload(R"({"x":96.0,"y":70.0,"width":44.0,"height":10.0})", ""));
  // The field now holds the whole typed text, so later passes find the second term at 1950 + 33 *
  // 6 = 2148, or 152 logical pixels.
  sim.set_field(1, std::string("Nota. ") + kText, 48);
  ASSERT_TRUE(clock.step(std::chrono::milliseconds(400)));
  ASSERT_TRUE(clock.step(std::chrono::milliseconds(400)));
  EXPECT_EQ(sink.sent().back(), payload(R"({"x":96.0,"y":70.0,"width":44.0,"height":10.0})",
                                        R"({"x":152.0,"y":70.0,"width":60.0,"height":10.0})"));
  overlay.hide(stop);
}

TEST(ReviewPlacement, TheWindowCoversTheWorkAreaOfTheMonitorOfTheAnchor) {
  // A panel on the left of the first monitor and one at the top of the second.
  const std::vector<MonitorInfo> monitors = {
      {{0, 0, 1920, 1080}, {48, 0, 1872, 1080}, 1.0, true},
      {{1920, -200, 2560, 1440}, {1920, -168, 2560, 1408}, 2.0, false},
  };
  struct Case {
    std::string name;
    std::optional<ScreenRect> anchor;
    platform::PhysicalPoint position;
    platform::PhysicalSize size;
    double scale;
  };
  // The centre of the anchor picks the monitor. For the second case it is (2030, -85), inside the
  // monitor that starts at y = -200. The third has its centre at (-495, -495), on neither, and
  // falls back to the primary, as a missing anchor does.
  const std::vector<Case> cases = {
      {"a term on the first monitor", ScreenRect{500, 900, 80, 20}, {48, 0}, {1872, 1080}, 1.0},
      {"a term on the second, above the first's top",
       ScreenRect{2000, -100, 60, 30},
       {1920, -168},
       {2560, 1408},
       2.0},
      {"a term whose centre lies on no monitor",
       ScreenRect{-500, -500, 10, 10},
       {48, 0},
       {1872, 1080},
       1.0},
      {"no anchor: the primary monitor", std::nullopt, {48, 0}, {1872, 1080}, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new shell for each case, so that no position is left over from the one before.
    SimShell shell{{}, monitors};
    ASSERT_TRUE(create_review_window(shell).ok());
    auto placed = place_review_window(shell, c.anchor);
    ASSERT_TRUE(placed);
    // The returned origin and scale are what turns screen pixels into the window's logical ones,
    // so they must agree with where the window really went.
    EXPECT_EQ(placed->x, double(c.position.x));
    EXPECT_EQ(placed->y, double(c.position.y));
    EXPECT_EQ(placed->scale, c.scale);
    const auto state = *shell.window_state("review");
    EXPECT_EQ(state.position, c.position);
    EXPECT_EQ(state.inner, c.size);
    EXPECT_TRUE(state.visible);
  }
}

TEST_F(Overlay, WithoutAWindowToPlaceTheBoxesAreScreenPixelsAndPlacingIsTriedAgain) {
  ReviewOverlay overlay(context);
  auto stop = overlay.show(kText, findings(), 42);
  ASSERT_TRUE(clock.wait_for_sleeps(1));
  // Without a placed window there is no origin to subtract and no scale to divide by: 2028, 105,
  // 66 and 15 are the raw screen values that later become 72, 70, 44 and 10.
  EXPECT_EQ(sink.sent(), std::vector<std::string>{
                             payload(R"({"x":2028.0,"y":105.0,"width":66.0,"height":15.0})",
                                     R"({"x":2112.0,"y":105.0,"width":90.0,"height":15.0})")});
  ASSERT_TRUE(create_review_window(shell).ok());
  ASSERT_TRUE(clock.step(std::chrono::milliseconds(400)));
  EXPECT_TRUE(review().visible);
  EXPECT_EQ(sink.sent().back(), payload(R"({"x":72.0,"y":70.0,"width":44.0,"height":10.0})",
                                        R"({"x":128.0,"y":70.0,"width":60.0,"height":10.0})"));
  overlay.hide(stop);
}

TEST_F(Overlay, TheWindowTypedIntoClosingClearsTheOverlay) {
  ASSERT_TRUE(create_review_window(shell).ok());
  ReviewOverlay overlay(context);
  auto stop = overlay.show(kText, findings(), 42);
  ASSERT_TRUE(clock.wait_for_sleeps(1));
  foreground.closed = 1;
  // The pass that notices the closed window ends the refresh, so a wait for the next sleep would
  // run out. The test polls the window's visibility instead.
  clock.advance(std::chrono::milliseconds(400));
  EXPECT_TRUE(test_support::eventually([&] { return !review().visible; }));
  EXPECT_EQ(sink.sent().back(), kEmpty);
  // The flag handed out by show() is raised by the overlay itself here, so its holder can tell
  // that the marking is over.
  EXPECT_TRUE(stop->load());
  EXPECT_FALSE(escape_armed);
  // The controller's clearing later sends nothing more.
  const size_t sent = sink.sent().size();
  overlay.hide(stop);
  EXPECT_EQ(sink.sent().size(), sent);
}

}  // namespace
}  // namespace talmora::desktop
