/*
 * Writes the JSON body of a chat request and reads the reply back into text and a truncation flag,
 * or into an error message for the user. Lookups in the reply go through helpers that pass null
 * along, so an absent or oddly typed field gives an empty or default value instead of a failure.
 * The parsed body is returned with the reply so that the timing line can be made from it without
 * parsing again.
 */
#include "talmora/resumen/server/chat_exchange.hpp"

#include <charconv>
#include <string>

#include "talmora/base/unicode.hpp"

namespace talmora::resumen {
namespace {

using base::JsonValue;

// Accepts null and returns null for a value that is not an object, so calls can be nested without
// checks between them.
const JsonValue* member(const JsonValue* value, std::string_view key) {
  if (!value) return nullptr;
  const auto* object = value->as_object();
  if (!object) return nullptr;
  return base::json_lookup(*object, key).value;
}

// The pointer refers into the body and is valid only as long as the body is neither moved nor
// destroyed.
const JsonValue* first_choice(const JsonValue& body) {
  const JsonValue* choices = member(&body, "choices");
  const auto* array = choices ? choices->as_array() : nullptr;
  if (!array || array->empty()) return nullptr;
  return &array->front();
}

std::string json_or_null(const JsonValue* value) {
  return value ? base::write_json_compact(*value) : "null";
}

// A missing or non-numeric value prints as zero; with one decimal 12.34 gives "12.3". The decimal
// point does not depend on the locale.
std::string fixed(const JsonValue* value, int decimals) {
  double speed = 0;
  if (value && value->as_number()) speed = value->as_double().value_or(0);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, speed, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string chat_request_body(std::string_view system, std::string_view user, uint32_t max_tokens,
                              bool cache_prompt) {
  base::JsonObject system_message{{"role", "system"}, {"content", system}};
  base::JsonObject user_message{{"role", "user"}, {"content", user}};
  base::JsonObject body{
      {"messages", base::JsonArray{JsonValue(system_message), JsonValue(user_message)}},
      {"max_tokens", JsonValue(static_cast<int64_t>(max_tokens))},
      {"temperature", JsonValue(0.2)},
      {"top_p", JsonValue(0.9)},
      {"cache_prompt", JsonValue(cache_prompt)},
  };
  return base::write_json_compact(JsonValue(body));
}

base::Result<ReadReply> read_chat_reply(long status, std::string_view body) {
  // Parsing comes before the status check, so an error status with a body that is not JSON is
  // reported as an invalid reply, without its status.
  auto parsed = base::parse_json(body);
  if (!parsed) {
    return base::error("Respuesta inválida del modelo: el texto recibido no es JSON válido (" +
                       std::to_string(body.size()) + " bytes).");
  }
  if (status != 200) {
    const JsonValue* message = member(member(&*parsed, "error"), "message");
    const std::string* text = message ? message->as_string() : nullptr;
    // Without a message string in the body, the error text ends after the status and colon.
    return base::error("El modelo de resumen respondió con error " + std::to_string(status) + ": " +
                       (text ? *text : std::string()));
  }
  ReadReply read;
  const JsonValue* choice = first_choice(*parsed);
  const JsonValue* content = member(member(choice, "message"), "content");
  // Missing or non-string content is not an error; the reply text just stays empty.
  if (content && content->as_string()) {
    read.reply.text = std::string(base::trim_white_space(*content->as_string()));
  }
  const JsonValue* finish = member(choice, "finish_reason");
  // Only the finish reason "length" counts as truncated; it is what makes extract_facts halve its
  // piece.
  read.reply.truncated = finish && finish->as_string() && *finish->as_string() == "length";
  // Moved last because choice, content and finish point into the parsed value.
  read.body = std::move(*parsed);
  return read;
}

// Fields that are absent show as "null" for counts and as zero for speeds, so a body without
// timings still gives a complete line.
std::string chat_timings_line(const JsonValue& body) {
  const JsonValue* timings = member(&body, "timings");
  return "    consulta: leyó " + json_or_null(member(timings, "prompt_n")) + " tokens (" +
         fixed(member(timings, "prompt_per_second"), 0) + "/s), escribió " +
         json_or_null(member(timings, "predicted_n")) + " (" +
         fixed(member(timings, "predicted_per_second"), 1) + "/s), fin " +
         json_or_null(member(first_choice(body), "finish_reason")) + "\n";
}

}  // namespace talmora::resumen
