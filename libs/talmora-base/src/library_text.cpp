/*
 * Turns errno values, libcurl result codes and HTTP statuses into short Spanish phrases for
 * messages. The functions keep no state, and related codes share a phrase where the difference
 * would not show in the text. Codes without a phrase of their own fall back to one that carries
 * the number. The phrases start in lower case and have no final period, so they can follow other
 * text.
 */
#include "talmora/base/library_text.hpp"

#include <curl/curl.h>

#include <cerrno>

namespace talmora::base {

// Takes the value as an argument instead of reading errno, so a caller can save it before later
// calls change it. Zero gets no special treatment and gives "error del sistema 0".
std::string system_error_text(int errno_value) {
  switch (errno_value) {
    case EPERM:
    case EACCES:
      return "permiso denegado";
    case ENOENT:
      return "no existe el archivo o la carpeta";
    case EIO:
      return "error de lectura o escritura en el disco";
    case ENOSPC:
      return "no queda espacio en el disco";
    // Kept apart from a full disk: here the user's quota is used up although the disk may still
    // have room.
    case EDQUOT:
      return "se agotó el espacio en disco permitido a este usuario";
    case EROFS:
      return "el disco es de solo lectura";
    case EEXIST:
      return "ya existe un archivo con ese nombre";
    case ENOTDIR:
      return "una parte de la ruta no es una carpeta";
    case EISDIR:
      return "es una carpeta, no un archivo";
    case ENOTEMPTY:
      return "la carpeta no está vacía";
    case ENAMETOOLONG:
      return "el nombre es demasiado largo";
    case ELOOP:
      return "la ruta da demasiadas vueltas por enlaces";
    // The first is the limit of the process, the second that of the whole system.
    case EMFILE:
    case ENFILE:
      return "hay demasiados archivos abiertos";
    case ENOMEM:
      return "no hay memoria suficiente";
    case EBUSY:
    case ETXTBSY:
      return "el archivo está en uso";
    case EXDEV:
      return "no se puede mover de un disco a otro";
    case EFBIG:
      return "el archivo es demasiado grande";
    case ENOEXEC:
      return "el programa no se puede ejecutar en este equipo";
    // On Linux EWOULDBLOCK has the same value, so a case for it would be a duplicate label and
    // fail to compile.
    case EAGAIN:
      return "el sistema no tiene el recurso disponible ahora";
    case EINTR:
      return "la operación se interrumpió";
    case EINVAL:
      return "el sistema no aceptó la operación";
    case ECONNREFUSED:
      return "la conexión fue rechazada";
    case ECONNRESET:
    case EPIPE:
      return "se cortó la conexión";
    case ETIMEDOUT:
      return "se agotó el tiempo de espera";
    case EADDRINUSE:
      return "el puerto ya está en uso";
    case ENETUNREACH:
    case EHOSTUNREACH:
      return "no hay conexión de red";
    default:
      return "error del sistema " + std::to_string(errno_value);
  }
}

std::string curl_failure_text(int curl_code) {
  // The parameter is a plain int; the cast lets the cases use libcurl's names.
  switch (static_cast<CURLcode>(curl_code)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "no se encontró el servidor; revise la conexión a internet";
    case CURLE_COULDNT_CONNECT:
      return "no se pudo conectar con el servidor";
    case CURLE_OPERATION_TIMEDOUT:
      return "el servidor tardó demasiado en responder";
    // Handshake, certificate, cipher and engine failures share one phrase, so the text alone does
    // not tell them apart.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return "no se pudo establecer una conexión segura con el servidor";
    case CURLE_GOT_NOTHING:
      return "el servidor cerró la conexión sin responder";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    // The transfer ended before the announced size was reached, so it counts as a cut connection.
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_QUIC_CONNECT_ERROR:
      return "se cortó la conexión con el servidor";
    // libcurl also reports this when a write callback accepts fewer bytes than it was given, so
    // the cause is on the receiving side, not the network.
    case CURLE_WRITE_ERROR:
      return "no se pudo guardar lo que llegó del servidor";
    case CURLE_ABORTED_BY_CALLBACK:
      return "se canceló";
    case CURLE_OUT_OF_MEMORY:
      return "no hay memoria suficiente";
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "la dirección del servidor no es válida";
    case CURLE_TOO_MANY_REDIRECTS:
      return "el servidor redirige sin fin";
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
      return "el servidor respondió algo que no se entiende";
    case CURLE_FILESIZE_EXCEEDED:
      return "la respuesta del servidor es demasiado grande";
    // libcurl gives this only when told to fail on HTTP errors. The code does not hold the status,
    // which http_status_text() can show.
    case CURLE_HTTP_RETURNED_ERROR:
      return "el servidor respondió con un error";
    default:
      return "falló la comunicación con el servidor (código " + std::to_string(curl_code) + ")";
  }
}

// The status is not checked, so call this only for failures: 404 gives "el servidor respondió con
// el error 404", and 200 would be called an error too.
std::string http_status_text(long status) {
  return "el servidor respondió con el error " + std::to_string(status);
}

}  // namespace talmora::base
