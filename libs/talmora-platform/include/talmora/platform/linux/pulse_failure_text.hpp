#pragma once
// PulseAudio's failure codes in Spanish. pa_strerror's English text is never shown:
// the capture code keeps it as the error's detail for the diagnostic log.

#include <string>

namespace talmora::platform::linux_backend {

// A PulseAudio error code (PA_ERR_*) in Spanish: "el servidor de sonido rechazó la
// conexión".
std::string pulse_failure_text(int pa_error);

}  // namespace talmora::platform::linux_backend
