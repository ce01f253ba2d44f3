#pragma once
// The Spanish texts that stand for what the system and libcurl report. Their own
// texts are English and are never shown: callers keep them as an Error's detail for
// the diagnostic log.

#include <string>

namespace talmora::base {

// The system's failure (an errno value) in Spanish: "no queda espacio en el disco".
std::string system_error_text(int errno_value);

// A libcurl result code (CURLcode) in Spanish: "no se pudo conectar con el servidor".
std::string curl_failure_text(int curl_code);

// A reply status of 400 or more: "el servidor respondió con el error 500".
std::string http_status_text(long status);

}  // namespace talmora::base
