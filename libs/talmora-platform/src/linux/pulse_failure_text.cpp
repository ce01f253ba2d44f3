/*
 * Turns a PulseAudio error code into a Spanish phrase for the user. The phrases start in lower
 * case and have no final stop, so callers can put their own words before them.
 */
#include "talmora/platform/linux/pulse_failure_text.hpp"

#include <pulse/def.h>

namespace talmora::platform::linux_backend {

std::string pulse_failure_text(int pa_error) {
  switch (pa_error) {
    case PA_ERR_ACCESS:
    case PA_ERR_AUTHKEY:
      return "el servidor de sonido no dio permiso";
    case PA_ERR_CONNECTIONREFUSED:
      return "el servidor de sonido rechazó la conexión";
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_KILLED:
      return "se cortó la conexión con el servidor de sonido";
    case PA_ERR_INVALIDSERVER:
      return "la dirección del servidor de sonido no es válida";
    case PA_ERR_TIMEOUT:
      return "el servidor de sonido tardó demasiado en responder";
    case PA_ERR_NOENTITY:
      return "el micrófono ya no está conectado";
    case PA_ERR_BUSY:
      return "el micrófono está en uso por otro programa";
    case PA_ERR_IO:
      return "no se pudo leer el micrófono";
    case PA_ERR_NOTSUPPORTED:
    case PA_ERR_NOTIMPLEMENTED:
    case PA_ERR_NOEXTENSION:
    case PA_ERR_OBSOLETE:
    case PA_ERR_VERSION:
    case PA_ERR_PROTOCOL:
      return "el servidor de sonido no admite lo que se le pidió";
    // These codes tell the user nothing to act on, so they share one general phrase; callers that
    // need the detail add pa_strerror's text.
    case PA_ERR_TOOLARGE:
    case PA_ERR_INVALID:
    case PA_ERR_COMMAND:
    case PA_ERR_EXIST:
    case PA_ERR_BADSTATE:
    case PA_ERR_NODATA:
    case PA_ERR_MODINITFAILED:
    case PA_ERR_FORKED:
    case PA_ERR_INTERNAL:
      return "el servidor de sonido no aceptó la operación";
    case PA_ERR_UNKNOWN:
      return "el servidor de sonido falló sin decir por qué";
    // Codes without a phrase keep their number for diagnosis: 99 ends in "(código 99)". PA_OK,
    // which is 0, lands here as well.
    default:
      return "falló el servidor de sonido (código " + std::to_string(pa_error) + ")";
  }
}

}  // namespace talmora::platform::linux_backend
