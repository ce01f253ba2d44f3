#pragma once
// One exchange with the summary model server's chat endpoint, without the network:
// the request body that is sent, and the reading of the reply.

#include <cstdint>
#include <string>
#include <string_view>

#include "talmora/base/json.hpp"
#include "talmora/base/result.hpp"

namespace talmora::resumen {

// The model's answer to one chat request.
struct ChatReply {
  std::string text;        // trimmed of white space at both ends
  bool truncated = false;  // the answer stopped at the token limit

  bool operator==(const ChatReply&) const = default;
};

// {"messages":[{"role":"system",...},{"role":"user",...}],"max_tokens":n,
//  "temperature":0.2,"top_p":0.9,"cache_prompt":b}, compact.
std::string chat_request_body(std::string_view system, std::string_view user, uint32_t max_tokens,
                              bool cache_prompt);

// A reply read as JSON: either the ChatReply and the parsed body, or the error text
// the user sees ("Respuesta inválida del modelo: ...", "El modelo de resumen respondió
// con error ...").
struct ReadReply {
  ChatReply reply;
  base::JsonValue body;
};
base::Result<ReadReply> read_chat_reply(long status, std::string_view body);

// The diagnostic line (with its line end) written when RESUMEN_DEPURAR is set, from a
// status-200 reply body.
std::string chat_timings_line(const base::JsonValue& body);

}  // namespace talmora::resumen
