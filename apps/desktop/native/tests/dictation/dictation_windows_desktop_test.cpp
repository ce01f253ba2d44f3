// The bubble and the review overlay as real GTK/WebKit windows over a GTK text field:
// they appear where the caret and the typed term are, never take the focus, and clicks
// pass through the overlay to the field.

#include <cmath>

#include "child_app.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/desktop/dictation/bubble.hpp"
#include "talmora/desktop/dictation/floating_window.hpp"
#include "talmora/desktop/dictation/review_overlay.hpp"
#include "talmora/inject/locate/caret_location.hpp"
#include "talmora/platform/linux/linux_backend.hpp"
#include "window_event_log.hpp"

namespace talmora::desktop {
namespace {

using platform::testing::eventually;
using platform::testing::TextFieldApp;
using test_support::WindowEventLog;

// Served for every window the shell opens here. The body is transparent and the block has a fixed
// size of 40 by 20, so the tests depend on window behaviour and not on page content.
constexpr const char* kPage = R"HTML(<!doctype html>
<html><head><meta charset="UTF-8"></head>
<body style="margin:0;background:transparent"><div style="width:40px;height:20px;background:#0a0"></div></body></html>)HTML";

// Holds a live text field in a child process and the real X11 and AT-SPI backends. A failed ASSERT
// in SetUp keeps the test body from running, so the tests use these pointers without checking
// them.
class DictationWindows : public testing::Test {
 protected:
  void SetUp() override {
    TALMORA_REQUIRE_DESKTOP();
    ASSERT_TRUE(field.wait_focused());
    auto f = platform::linux_backend::create_x11_foreground_query();
    auto a = platform::linux_backend::create_atspi_accessibility(std::chrono::milliseconds(800));
    auto k = platform::linux_backend::create_x11_key_injector();
    ASSERT_TRUE(f.ok() && a.ok() && k.ok());
    foreground = std::move(f.value());
    accessibility = std::move(a.value());
    keys = std::move(k.value());
    // The window system and the accessibility bus can report the new focus at different moments.
    // Both must name the field's process before typing, since the injected keys go to whatever
    // holds the focus.
    ASSERT_TRUE(eventually([&] {
      auto element = accessibility->focused_element();
      return field_has_focus() && element && element->process_id == field.pid();
    }));
    ASSERT_TRUE(keys->type_text("Toma paracetamol").ok());
    // Keys arrive asynchronously in another process, so the text is polled. The caret position and
    // the term offsets used later depend on it being complete.
    ASSERT_TRUE(eventually([&] { return field.text() == "Toma paracetamol"; }));

    platform::ShellOptions options;
    // The page styles itself with inline style attributes, which 'self' alone would block.
    options.content_security_policy = "default-src 'self' 'unsafe-inline'";
    options.assets = [](std::string_view path) -> std::optional<std::string> {
      if (path == "/index.html") return std::string(kPage);
      return std::nullopt;
    };
    // Any call from a page is answered at once with null.
    options.on_invoke = [](platform::InvokeRequest, platform::InvokeReply reply) {
      reply(base::JsonValue(nullptr));
    };
    auto s = platform::linux_backend::create_gtk_shell(std::move(options));
    ASSERT_TRUE(s.ok()) << s.error().message;
    shell = std::move(s.value());
  }

  // The field's window is the active one.
  bool field_has_focus() {
    auto front = foreground->foreground_window();
    return front && front->process_id == field.pid();
  }
  inject::Desktop desktop() {
    // Lends raw pointers; the fixture keeps ownership. Objects local to a test body are destroyed
    // before the fixture's members, so they can hold this value.
    return inject::Desktop{foreground.get(), accessibility.get(), keys.get(),
                           &base::system_clock()};
  }
  // An unknown label or a failed query counts as not visible.
  bool visible(const std::string& label) {
    auto w = shell->window(label);
    auto v = w ? w->is_visible() : base::Result<bool>(false);
    return v.ok() && *v;
  }

  // Members are destroyed in reverse order, so the shell goes first and the field last.
  TextFieldApp field;
  std::unique_ptr<platform::ForegroundQuery> foreground;
  std::unique_ptr<platform::Accessibility> accessibility;
  std::unique_ptr<platform::KeyInjector> keys;
  std::unique_ptr<platform::Shell> shell;
};

TEST_F(DictationWindows, TheBubbleStandsBelowTheCaretWithoutTakingTheFocus) {
  auto window = create_bubble_window(*shell);
  ASSERT_TRUE(window.ok()) << window.error().message;
  // A busy accessibility bus may let the first queries run out of time.
  std::optional<platform::ScreenRect> caret;
  // The assignment inside the condition keeps the rectangle of the successful try for the position
  // check below.
  ASSERT_TRUE(eventually([&] { return (caret = inject::caret_rect(desktop())).has_value(); }));

  // The bubble gets pointers to these flags, so they are declared before it and outlive it. Busy
  // starts true so that the check after hiding can see it cleared.
  std::atomic<bool> notice{false}, capture{false}, busy{true}, paused{false};
  BubbleContext context;
  context.shell = shell.get();
  context.desktop = desktop();
  context.flags = BubbleFlags{&notice, &capture, &busy, &paused};
  Bubble bubble(context);
  auto stop = bubble.follow_caret();
  ASSERT_TRUE(eventually([&] { return visible("bubble"); }));
  // 24 pixels left of the caret and 8 below it, on this monitor of scale 1.
  const platform::PhysicalPoint expected{
      static_cast<int32_t>(std::lround(caret->x - 24)),
      static_cast<int32_t>(std::lround(caret->y + caret->height + 8))};
  // Polled because the window may be visible before it has reached its place. With a caret at x
  // 100, y 200 and height 16, the expected corner is (76, 224).
  EXPECT_TRUE(eventually([&] {
    auto at = (*window)->outer_position();
    return at.ok() && *at == expected;
  }));
  auto size = (*window)->inner_size();
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(*size, (platform::PhysicalSize{420, 76}));
  EXPECT_TRUE(field_has_focus());

  bubble.hide(stop);
  EXPECT_TRUE(eventually([&] { return !visible("bubble"); }));
  // Read once, without polling: the flag has to be down by the time the window is seen hidden.
  EXPECT_FALSE(busy);
  EXPECT_TRUE(field_has_focus());
}

TEST_F(DictationWindows, TheOverlayCoversTheMonitorMarksTheTermAndLetsClicksThrough) {
  // As in the program, the overlay's view shares the web process of a window made before.
  ASSERT_TRUE(create_bubble_window(*shell).ok());
  ASSERT_TRUE(create_review_window(*shell).ok());
  auto field_rect = inject::foreground_window_rect(desktop());
  ASSERT_TRUE(field_rect);
  // The log and the flag are handed over by address, so they too come before the overlay.
  WindowEventLog sink;
  core::WatchedFlag escape;
  ReviewContext context;
  context.shell = shell.get();
  context.desktop = desktop();
  context.events = &sink;
  context.escape_armed = &escape;
  ReviewOverlay overlay(context);
  // The term's range is half open: "Toma " takes 5 characters and "paracetamol" 11, giving 5 to
  // 16, which is also the end of the text.
  auto stop = overlay.show("Toma paracetamol",
                           {{"paracetamol", {}, 5, 16, text::TermKind::kMedicamento}}, 16);
  // Waiting for a first event also makes the later calls to back() valid, as the log must not be
  // empty there.
  ASSERT_TRUE(eventually([&] { return visible("review") && !sink.sent().empty(); }));
  EXPECT_TRUE(escape);
  auto window = shell->window("review");
  // These numbers assume a single test monitor of 1280 by 800 at the origin. With the overlay at
  // (0, 0), positions in its page equal screen positions, which the box and click checks below
  // rely on.
  EXPECT_EQ((*window).outer_position().value(), (platform::PhysicalPoint{0, 0}));
  EXPECT_EQ((*window).inner_size().value(), (platform::PhysicalSize{1280, 800}));

  // One box for the term, inside the field's window (scale 1: pixels as they are). A
  // pass whose accessibility query ran out of time sends no box; the next ones do.
  auto boxes_of = [](const std::string& sent) -> base::JsonArray {
    // A logged event is the prefix "review review " followed by the JSON payload, so the first 14
    // characters are cut off before parsing.
    auto payload = base::parse_json(sent.substr(std::string("review review ").size()));
    if (!payload || !payload->as_object()) return {};
    const auto* items = base::json_lookup(*payload->as_object(), "items").value;
    // Any count other than one item gives an empty result, which makes the caller poll again.
    if (!items || !items->as_array() || items->as_array()->size() != 1) return {};
    const auto* item = (*items->as_array())[0].as_object();
    const auto* boxes = base::json_lookup(*item, "boxes").value;
    return boxes && boxes->as_array() ? *boxes->as_array() : base::JsonArray{};
  };
  base::JsonArray boxes;
  ASSERT_TRUE(eventually([&] {
    // Each try reads the newest event, and the boxes are kept outside the lambda for the checks
    // that follow.
    boxes = boxes_of(sink.sent().back());
    return !boxes.empty();
  }));
  ASSERT_EQ(boxes.size(), 1u);
  const auto& box = *boxes[0].as_object();
  const double x = *json_lookup(box, "x").value->as_double();
  const double y = *json_lookup(box, "y").value->as_double();
  const double width = *json_lookup(box, "width").value->as_double();
  EXPECT_GT(x, field_rect->x);
  EXPECT_LT(x + width, field_rect->x + field_rect->width);
  EXPECT_GT(y, field_rect->y);
  EXPECT_LT(y, field_rect->y + field_rect->height);
  EXPECT_TRUE(field_has_focus());

  // A click on the marked word reaches the field below the overlay.
  const std::string click = "xdotool mousemove " + std::to_string(int(x + width / 2)) + " " +
                            std::to_string(int(y + 5)) + " click 1";
  ASSERT_EQ(std::system(click.c_str()), 0);
  // The field logs the click in its own process, so its arrival shows that the overlay above did
  // not swallow it.
  EXPECT_TRUE(eventually([&] { return field.keys().find("click 1") != std::string::npos; }))
      << field.keys();
  EXPECT_TRUE(field_has_focus());

  overlay.hide(stop);
  EXPECT_TRUE(eventually([&] { return !visible("review"); }));
  // Hiding ends with an empty payload, which leaves the page no text or marks from the last
  // review.
  EXPECT_EQ(sink.sent().back(), R"(review review {"text":"","items":[]})");
  EXPECT_FALSE(escape);
}

}  // namespace
}  // namespace talmora::desktop
