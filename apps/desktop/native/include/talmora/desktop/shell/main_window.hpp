#pragma once
// The main window's placement at start: shrunk (never grown) to fit its monitor's
// work area with a margin of 16 logical pixels, then centred. Failures are ignored.

#include "talmora/platform/web_window.hpp"

namespace talmora::desktop {

inline constexpr char kMainWindowLabel[] = "main";

void place_main_window(platform::WebWindow& window);

}  // namespace talmora::desktop
