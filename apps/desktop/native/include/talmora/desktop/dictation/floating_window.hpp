#pragma once
// The two windows that float over the application being dictated into, the bubble and
// the review overlay: hidden, borderless, transparent, always on top, without a taskbar
// button, never focused, and letting every click through to the window below.

#include <memory>
#include <optional>
#include <string>

#include "talmora/base/result.hpp"
#include "talmora/platform/shell.hpp"

namespace talmora::desktop {

base::Result<std::shared_ptr<platform::WebWindow>> create_floating_window(
    platform::Shell& shell, const std::string& label, std::optional<platform::LogicalSize> size);

// The bubble: "bubble", 420 x 76 logical pixels.
base::Result<std::shared_ptr<platform::WebWindow>> create_bubble_window(platform::Shell& shell);

// The review overlay: "review", sized to its monitor when it is placed.
base::Result<std::shared_ptr<platform::WebWindow>> create_review_window(platform::Shell& shell);

}  // namespace talmora::desktop
