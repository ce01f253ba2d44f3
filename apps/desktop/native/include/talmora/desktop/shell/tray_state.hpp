#pragma once
// What the tray icon shows; set by the dictation controller and the pause item.

#include <cstdint>

namespace talmora::desktop {

enum class TrayState : uint8_t { kReady = 0, kListening = 1, kPaused = 2, kUnavailable = 3 };

}  // namespace talmora::desktop
