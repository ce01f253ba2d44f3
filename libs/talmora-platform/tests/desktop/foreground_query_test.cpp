// The foreground query against a window that closes under it: X answers BadWindow,
// which must come back as "no window" instead of ending the process.

#include "desktop_support.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#undef Status

namespace talmora::platform {
namespace {

TEST(ForegroundQueryTest, WindowThatHasClosedAnswersNoRectangle) {
  TALMORA_REQUIRE_DESKTOP();
  auto query = linux_backend::create_x11_foreground_query();
  ASSERT_TRUE(query.ok()) << query.error().message;

  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 300, 200, 0, 0, 0);
  XMapWindow(d, window);
  XSync(d, False);
  auto live = (*query)->window_rect(window);
  ASSERT_TRUE(live);
  EXPECT_GE(live->width, 300);

  XDestroyWindow(d, window);
  XSync(d, False);
  // Repeated, and with an id no client holds: each failed request is answered alike.
  for (uint64_t gone : {uint64_t(window), uint64_t(window), uint64_t(0x7ffffff1)}) {
    EXPECT_FALSE((*query)->window_rect(gone)) << gone;
  }
  // The connection is still usable after the errors.
  EXPECT_TRUE((*query)->window_rect(DefaultRootWindow(d)));
  XCloseDisplay(d);
}

}  // namespace
}  // namespace talmora::platform
