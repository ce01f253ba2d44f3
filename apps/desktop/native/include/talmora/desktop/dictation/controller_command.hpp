#pragma once
// The dictation controller's message. Everything that wants something of dictation
// (the hot-key forwarder, the tray's pause item, the front end's commands, the
// recording writer, the session and the armed-text writer) sends one of these over
// the controller's channel; the controller thread alone reads them, in order.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "talmora/core/hotkey/hotkey_chord.hpp"

namespace talmora::desktop {

// What the hot-key listener reports: the chord went down, came up, or Escape was
// pressed while review marks are shown.
using core::HotkeyEvent;

namespace cmd {
struct Hotkey {
  HotkeyEvent event = HotkeyEvent::kPressed;
};
struct SetPaused {
  bool paused = false;  // true pauses the shortcut, false resumes it
};
struct Reload {};
struct ArmText {
  std::optional<std::string> text;  // none disarms a constancia text
};
struct KeepText {
  std::string text;
};
struct LongText {
  std::optional<std::vector<std::string>> paragraphs;  // none cancels
};
}  // namespace cmd

// The variant's index is the command's fixed one-byte tag: Hotkey 0, SetPaused 1,
// Reload 2, ArmText 3, KeepText 4, LongText 5.
using ControllerCommand = std::variant<cmd::Hotkey, cmd::SetPaused, cmd::Reload, cmd::ArmText,
                                       cmd::KeepText, cmd::LongText>;

inline uint8_t command_tag(const ControllerCommand& command) {
  return static_cast<uint8_t>(command.index());
}

}  // namespace talmora::desktop
