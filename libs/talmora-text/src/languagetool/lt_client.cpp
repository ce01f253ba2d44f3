#include "talmora/text/languagetool/lt_client.hpp"

#include <string>

#include "talmora/base/loopback_port.hpp"

namespace talmora::text {
namespace {

// application/x-www-form-urlencoded: letters, digits and "*-._" as they are, the
// space as "+", every other byte as %XX.
std::string form_encode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
        c == '-' || c == '.' || c == '_') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace

LanguageToolClient new_languagetool_client(uint16_t port, std::chrono::milliseconds timeout) {
  auto agent = std::make_shared<LtAgent>();
  agent->options.timeouts.connect = timeout;
  agent->options.timeouts.total = timeout;
  agent->options.fail_on_http_error = true;
  // The server is a real process: its time-out runs on the real clock even where the
  // rest of the program runs on a test clock.
  agent->options.clock = &base::system_clock();
  return LanguageToolClient{"http://127.0.0.1:" + std::to_string(port) + "/v2/check",
                            std::move(agent), port};
}

base::Result<LtCorrection> check_with_languagetool(const LanguageToolClient& client,
                                                   std::string_view text,
                                                   const KnownWordTest& is_known_word) {
  if (!client.agent) return base::error("LanguageTool client without settings");
  if (client.owner_group != 0 && base::loopback_listener_owner(client.port, client.owner_group) !=
                                     base::ListenerOwner::kGroup) {
    return base::error("the listener on port " + std::to_string(client.port) +
                       " is not the LanguageTool server that was started");
  }
  base::HttpRequest request;
  request.method = "POST";
  request.url = client.url;
  request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
  request.body = "language=es&text=" + form_encode(text);

  // One connection per check: the HTTP client serves one thread at a time, and copies
  // of this client check from several threads.
  base::HttpClient http(client.agent->options);
  auto reply = http.send(request);
  if (!reply) return reply.error();
  auto response = read_check_response(reply->body);
  if (!response) return response.error();
  return apply_accent_matches(text, *response, is_known_word);
}

base::Result<LtCorrection> check_with_languagetool(const LanguageToolClient& client,
                                                   std::string_view text,
                                                   const Processor& processor) {
  return check_with_languagetool(client, text, [&processor](std::string_view word) {
    return processor_is_known_word(processor, word);
  });
}

}  // namespace talmora::text
