#pragma once
// The linux (X11) backend of each platform interface. Built only with the desktop
// option (target talmora::platform_linux); every factory fails with a clear text when
// its service is missing (no X display, no accessibility bus, no sound server).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "talmora/base/clock.hpp"
#include "talmora/base/result.hpp"
#include "talmora/platform/accessibility.hpp"
#include "talmora/platform/audio_capture.hpp"
#include "talmora/platform/foreground.hpp"
#include "talmora/platform/key_injector.hpp"
#include "talmora/platform/keyboard_hook.hpp"
#include "talmora/platform/shell.hpp"

namespace talmora::platform::linux_backend {

// GTK 3 + WebKitGTK 4.1 on a window thread that the shell starts and joins.
base::Result<std::unique_ptr<Shell>> create_gtk_shell(ShellOptions options);

// XInput 2 raw events to observe, XI2 key grabs to hold keys, XTest to replay.
base::Result<std::unique_ptr<KeyboardHook>> start_x11_keyboard_hook(KeyboardHookSink& sink,
                                                                    KeyboardHookOptions options,
                                                                    base::Clock& clock);

// XTest typing with a temporary keysym mapping for characters the keymap lacks.
base::Result<std::unique_ptr<KeyInjector>> create_x11_key_injector();

// EWMH properties of the window manager and /proc.
base::Result<std::unique_ptr<ForegroundQuery>> create_x11_foreground_query();

// The process that owns the window in front; none when unknown.
using ForegroundProcess = std::function<std::optional<int64_t>()>;

// AT-SPI 2 on a thread of its own; every query waits at most `timeout`. With
// `foreground`, the focus of the application in front is still found while a key grab
// has taken it away.
base::Result<std::unique_ptr<Accessibility>> create_atspi_accessibility(
    std::chrono::milliseconds timeout = std::chrono::milliseconds(1500),
    ForegroundProcess foreground = {});

// The PulseAudio client API (also PipeWire's pulse server).
std::unique_ptr<AudioHost> create_pulse_audio_host();

}  // namespace talmora::platform::linux_backend
