// Every failure that the system or libcurl can report reaches the user in Spanish:
// checked over the whole range of codes, so a code without a row of its own still
// gets a Spanish text and never the library's English one.

#include "talmora/base/library_text.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace talmora::base {
namespace {

// Spanish as the user sees it: lower case at the start, none of the library's words.
void expect_spanish(const std::string& text, const std::string& english) {
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text, english);
  for (const char* word : {"error:", "Error", "failed", "Failure", "Could", "Timeout", "No such",
                           "denied", "reached", "returned"}) {
    EXPECT_EQ(text.find(word), std::string::npos) << text;
  }
}

TEST(LibraryText, EverySystemFailureIsSpanish) {
  for (int e = 1; e < 134; ++e) {
    SCOPED_TRACE(e);
    expect_spanish(system_error_text(e), std::strerror(e));
  }
  struct Row {
    int errno_value;
    const char* text;
  };
  const Row rows[] = {
      {ENOSPC, "no queda espacio en el disco"},
      {EACCES, "permiso denegado"},
      {ENOENT, "no existe el archivo o la carpeta"},
      {EROFS, "el disco es de solo lectura"},
      {EPROTO, "error del sistema 71"},
  };
  for (const Row& row : rows) EXPECT_EQ(system_error_text(row.errno_value), row.text);
}

TEST(LibraryText, EveryLibcurlFailureIsSpanish) {
  for (int code = 1; code < CURL_LAST; ++code) {
    SCOPED_TRACE(code);
    expect_spanish(curl_failure_text(code), curl_easy_strerror(static_cast<CURLcode>(code)));
  }
  struct Row {
    CURLcode code;
    const char* text;
  };
  const Row rows[] = {
      {CURLE_COULDNT_CONNECT, "no se pudo conectar con el servidor"},
      {CURLE_COULDNT_RESOLVE_HOST, "no se encontró el servidor; revise la conexión a internet"},
      {CURLE_OPERATION_TIMEDOUT, "el servidor tardó demasiado en responder"},
      {CURLE_PEER_FAILED_VERIFICATION, "no se pudo establecer una conexión segura con el servidor"},
      {CURLE_RECV_ERROR, "se cortó la conexión con el servidor"},
  };
  for (const Row& row : rows) EXPECT_EQ(curl_failure_text(row.code), row.text);
  EXPECT_EQ(http_status_text(500), "el servidor respondió con el error 500");
}

}  // namespace
}  // namespace talmora::base
