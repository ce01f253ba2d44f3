// A transparent, unfocusable, click-through web-view window (like the bubble) over
// the desktop: a screenshot shows the page's opaque part and the desktop through the
// rest, clicks reach the application below, and that application keeps the focus.

#include "child_app.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

namespace talmora::platform {
namespace {

constexpr const char* kPage = R"HTML(<!doctype html>
<html><head><meta charset="UTF-8"><link rel="stylesheet" href="/style.css">
<script type="module" src="/main.js"></script></head>
<body><div id="pill"></div></body></html>)HTML";
constexpr const char* kStyle = R"CSS(
html, body { margin: 0; background: transparent; overflow: hidden; }
#pill { position: absolute; left: 0; top: 0; width: 100px; height: 76px; background: #ff0000; }
)CSS";
constexpr const char* kPageScript = R"JS(
requestAnimationFrame(() => requestAnimationFrame(() => window.__NORQUILL__.invoke('drawn', {})));
)JS";

using testing::screen_pixel;

TEST(TransparentWindowTest, DesktopShowsThroughClicksPassAndTheFocusStaysWithTheApplication) {
  TALMORA_REQUIRE_DESKTOP();
  testing::TextFieldApp field;
  ASSERT_TRUE(field.wait_focused());
  // What lies below the window's transparent part: the field's white page, and the
  // bare desktop below the field. The field's window may be focused before the
  // compositor has painted it.
  std::string over_field, over_desktop;
  ASSERT_TRUE(testing::eventually([&] {
    over_field = screen_pixel(400, 238);
    over_desktop = screen_pixel(400, 520);
    return over_field != over_desktop;
  })) << over_field;

  testing::Mailbox<bool> drawn;
  ShellOptions options;
  options.content_security_policy = "default-src 'self'";
  options.assets = [](std::string_view path) -> std::optional<std::string> {
    if (path == "/index.html") return std::string(kPage);
    if (path == "/style.css") return std::string(kStyle);
    if (path == "/main.js") return std::string(kPageScript);
    return std::nullopt;
  };
  options.on_invoke = [&](InvokeRequest request, InvokeReply reply) {
    reply(base::JsonValue(nullptr));
    if (request.command == "drawn") drawn.put(true);
  };
  auto shell = linux_backend::create_gtk_shell(std::move(options));
  ASSERT_TRUE(shell.ok()) << shell.error().message;

  WindowOptions bubble;
  bubble.label = "bubble";
  bubble.inner_size = LogicalSize{420, 76};
  bubble.decorations = false;
  bubble.transparent = true;
  bubble.always_on_top = true;
  bubble.skip_taskbar = true;
  bubble.resizable = false;
  bubble.focusable = false;
  auto window = (*shell)->create_window(bubble);
  ASSERT_TRUE(window.ok()) << window.error().message;
  ASSERT_TRUE((*window)->set_ignore_cursor_events(true).ok());
  // Across the field's lower edge: the desktop and the field are behind it.
  ASSERT_TRUE((*window)->set_position({150, 200}).ok());
  ASSERT_TRUE((*window)->set_inner_size({420, 360}).ok());
  ASSERT_TRUE((*window)->show_without_activation(true).ok());
  ASSERT_TRUE(drawn.wait([](bool b) { return b; }));

  auto size = (*window)->inner_size();
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(*size, (PhysicalSize{420, 360}));

  // The compositor paints asynchronously: wait for the pill to show.
  EXPECT_TRUE(testing::eventually([] { return screen_pixel(190, 238) == "255,0,0"; }))
      << screen_pixel(190, 238);
  EXPECT_EQ(screen_pixel(400, 238), over_field) << "the field must show through";
  EXPECT_EQ(screen_pixel(400, 520), over_desktop) << "the desktop must show through";
  ASSERT_EQ(
      std::system(
          ("import -window root " + std::string(TALMORA_DESKTOP_SHOT) + " 2>/dev/null").c_str()),
      0);

  // Clicks on the window, on its transparent part and on the pill alike, go through
  // to the field below.
  ASSERT_EQ(std::system("xdotool mousemove 400 238 click 1 mousemove 190 238 click 1"), 0);
  EXPECT_TRUE(testing::eventually([&] { return field.keys() == "click 1\nclick 1\n"; }))
      << field.keys();

  auto foreground = linux_backend::create_x11_foreground_query();
  ASSERT_TRUE(foreground.ok());
  auto front = (*foreground)->foreground_window();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->process_id, field.pid());

  auto monitor = (*window)->current_monitor();
  ASSERT_TRUE(monitor.ok());
  ASSERT_TRUE(monitor->has_value());
  EXPECT_EQ((*monitor)->bounds, (ScreenRect{0, 0, 1280, 800}));
  EXPECT_EQ((*monitor)->scale, 1.0);
  EXPECT_EQ((*shell)->monitors().size(), 1u);
}

}  // namespace
}  // namespace talmora::platform
