/*
 * Translates between X keysyms and virtual-key numbers by searching one table of named keys, then
 * by arithmetic on letters and digits, and separately tells which keysyms are modifiers.
 */
#include "x11_keys.hpp"
#include "x11_display.hpp"  // first: see there

#include <array>
#include <utility>

namespace talmora::platform::linux_backend {

namespace {
// Order matters where a virtual key appears twice: the reverse lookup takes the first row, so
// kRightAlt gives XK_Alt_R, not XK_ISO_Level3_Shift.
constexpr std::array<std::pair<unsigned long, VirtualKey>, 15> kNamed{{
    {XK_Tab, vk::kTab},
    {XK_Return, vk::kReturn},
    {XK_Escape, vk::kEscape},
    {XK_space, vk::kSpace},
    {XK_Super_L, vk::kLeftWin},
    {XK_Super_R, vk::kRightWin},
    {XK_Shift_L, vk::kLeftShift},
    {XK_Shift_R, vk::kRightShift},
    {XK_Control_L, vk::kLeftControl},
    {XK_Control_R, vk::kRightControl},
    {XK_Alt_L, vk::kLeftAlt},
    {XK_Alt_R, vk::kRightAlt},
    {XK_ISO_Level3_Shift, vk::kRightAlt},
    {XK_BackSpace, 8},
    {XK_Delete, 46},
}};
}  // namespace

VirtualKey virtual_key_for_keysym(unsigned long keysym) {
  for (const auto& [sym, key] : kNamed) {
    if (sym == keysym) return key;
  }
  // Both cases give the capital's code: XK_b becomes 'A' + 1, or 66, the same as XK_B.
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<VirtualKey>('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<VirtualKey>(keysym);
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<VirtualKey>(keysym);
  return vk::kUnknown;
}

unsigned long keysym_for_virtual_key(VirtualKey key) {
  for (const auto& [sym, k] : kNamed) {
    if (k == key) return sym;
  }
  if (key >= 'A' && key <= 'Z') return XK_a + (key - 'A');
  if (key >= '0' && key <= '9') return key;
  return 0;
}

// Wider than the table: Meta, Hyper and Mode_switch count as modifiers here, though
// virtual_key_for_keysym returns kUnknown for them.
bool is_modifier_keysym(unsigned long keysym) {
  switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
    case XK_Control_L:
    case XK_Control_R:
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R:
    case XK_ISO_Level3_Shift:
    case XK_Mode_switch:
      return true;
    default:
      return false;
  }
}

}  // namespace talmora::platform::linux_backend
