#pragma once
// Between X keysyms and the Windows virtual-key numbers our interfaces use.

#include "talmora/platform/key_event.hpp"
#include "x11_display.hpp"

namespace talmora::platform::linux_backend {

VirtualKey virtual_key_for_keysym(unsigned long keysym);
// The keysym to press for a virtual key (its first level); 0 when there is none.
unsigned long keysym_for_virtual_key(VirtualKey key);
bool is_modifier_keysym(unsigned long keysym);

}  // namespace talmora::platform::linux_backend
