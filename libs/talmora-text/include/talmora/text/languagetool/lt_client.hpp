#pragma once
// The client of the local LanguageTool server: one POST to /v2/check per text, limited
// as a whole to the time-out the client was built with, and the accent corrections
// taken from the reply. Failures are never shown: callers only tell success from
// failure (the typist then types the text unchanged).
//
// Thread safety: a client can be copied freely; copies share their settings and each
// check makes its own connection, so checks may run at once on any threads.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "talmora/base/http_client.hpp"
#include "talmora/base/result.hpp"
#include "talmora/text/languagetool/lt_accent_check.hpp"
#include "talmora/text/pipeline/processor.hpp"

namespace talmora::text {

// The HTTP settings that the copies of one client share.
struct LtAgent {
  base::HttpClientOptions options;
};

struct LanguageToolClient {
  std::string url;  // "http://127.0.0.1:<port>/v2/check"
  std::shared_ptr<const LtAgent> agent;
  uint16_t port = 0;
  // The process group of the server that the program started, when known: each check
  // first makes sure that every listener on the port belongs to it, so no text goes
  // to another program that took the port (after the server died, say).
  int owner_group = 0;
};

// A client for the server on 127.0.0.1:port whose every request, from connecting to
// the end of the reply, must be over within `timeout` (real time).
LanguageToolClient new_languagetool_client(uint16_t port, std::chrono::milliseconds timeout);

// Asks the server about `text` (UTF-8) and applies the accent corrections of its reply.
// Fails, sending nothing, when the port's listener is not the owner group's. Fails on
// a transport failure, the time-out, a status of 400 or more, or a reply that
// is not the expected JSON; the error carries the HTTP client's or the reader's text.
base::Result<LtCorrection> check_with_languagetool(const LanguageToolClient& client,
                                                   std::string_view text,
                                                   const KnownWordTest& is_known_word);
// The same, with the dictation's processor telling which words its speller knows.
base::Result<LtCorrection> check_with_languagetool(const LanguageToolClient& client,
                                                   std::string_view text,
                                                   const Processor& processor);

}  // namespace talmora::text
