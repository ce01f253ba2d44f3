#pragma once
// The X11 (foreground, XTest typing, keyboard hook), AT-SPI and PulseAudio backends of
// dictation, for DictationHost::start. Target talmora::dictation_linux.

#include "talmora/desktop/dictation/dictation_host.hpp"

namespace talmora::desktop {

DictationBackends linux_dictation_backends();

}  // namespace talmora::desktop
