/*
 * Fixes the JSON that goes to the chat server and the reading of what comes back.
 * chat_request_body is compared as exact text, read_chat_reply is run on good, incomplete and
 * broken answers, and chat_timings_line is fed the parsed body that read_chat_reply returns. None
 * of it needs a running server.
 */
#include "talmora/resumen/server/chat_exchange.hpp"

#include <gtest/gtest.h>

#include <string>

namespace talmora::resumen {
namespace {

TEST(ChatExchange, RequestBodyHasTheFixedKeysInOrder) {
  // Compared as text, so key order and number format count as well. Quotes and line breaks are
  // escaped, while ñ and the angle brackets go out unchanged.
  EXPECT_EQ(chat_request_body("Sistema \"uno\"\n", "Usuario: ñ <b>", 3000, false),
            R"({"messages":[{"role":"system","content":"Sistema \"uno\"\n"},)"
            R"({"role":"user","content":"Usuario: ñ <b>"}],"max_tokens":3000,)"
            R"("temperature":0.2,"top_p":0.9,"cache_prompt":false})");
  EXPECT_NE(chat_request_body("", "", 600, true).find(R"("max_tokens":600,)"), std::string::npos);
  EXPECT_NE(chat_request_body("", "", 600, true).find(R"("cache_prompt":true})"),
            std::string::npos);
}

TEST(ChatExchange, RepliesAreReadAsTheServerMeantThem) {
  struct Case {
    const char* name;
    long status;
    std::string body;
    std::string text;  // the reply's text, or the error text
    bool truncated = false;
    bool ok = true;
  };
  // A 200 answer that is valid JSON always reads as success here: without usable content the text
  // is just empty. Invalid JSON fails whatever the status, so the plain-text 500 reports an
  // invalid answer and not error 500. In the first case the escapes are decoded before trimming,
  // and the em space U+2003 is trimmed too.
  const Case cases[] = {
      {"content trimmed", 200,
       R"({"choices":[{"message":{"content":" \n Hechos\n- uno \u2003\n"},"finish_reason":"stop"}]})",
       "Hechos\n- uno"},
      {"token limit", 200, R"({"choices":[{"message":{"content":"a"},"finish_reason":"length"}]})",
       "a", true},
      {"empty choices", 200, R"({"choices":[]})", ""},
      {"content not a string", 200, R"({"choices":[{"message":{"content":5}}]})", ""},
      {"no choices", 200, R"({"id":"x"})", ""},
      {"error with message", 500, R"({"error":{"message":"x"}})",
       "El modelo de resumen respondió con error 500: x", false, false},
      {"error without message", 503, R"({"error":"x"})",
       "El modelo de resumen respondió con error 503: ", false, false},
      {"error not JSON", 500, "Internal Server Error", "Respuesta inválida del modelo: ", false,
       false},
      {"garbage", 200, R"({"choices":[)", "Respuesta inválida del modelo: ", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_chat_reply(c.status, c.body);
    ASSERT_EQ(read.ok(), c.ok);
    if (!c.ok) {
      // Only the start is compared, because a parse failure may add its own details after the
      // colon.
      EXPECT_TRUE(read.error().message.starts_with(c.text)) << read.error().message;
      continue;
    }
    EXPECT_EQ(read->reply, (ChatReply{c.text, c.truncated}));
  }
}

TEST(ChatExchange, TimingsLineWritesCountsAsJsonAndSpeedsFixed) {
  auto read = read_chat_reply(
      200, R"({"choices":[{"message":{"content":"a"},"finish_reason":"stop"}],)"
           R"("timings":{"prompt_n":812,"prompt_per_second":250.6,"predicted_n":40,)"
           R"("predicted_per_second":12.26}})");
  ASSERT_TRUE(read.ok());
  // Reading speed is rounded to a whole number, 250.6 to 251, and writing speed to one decimal,
  // 12.26 to 12.3. The finish reason keeps its JSON quotes.
  EXPECT_EQ(chat_timings_line(read->body),
            "    consulta: leyó 812 tokens (251/s), escribió 40 (12.3/s), fin \"stop\"\n");

  auto bare = read_chat_reply(200, R"({"timings":{"prompt_per_second":"fast"}})");
  ASSERT_TRUE(bare.ok());
  // Counts that are absent are written as null. A speed that is absent or not a number, like
  // "fast" here, becomes 0.
  EXPECT_EQ(chat_timings_line(bare->body),
            "    consulta: leyó null tokens (0/s), escribió null (0.0/s), fin null\n");
}

}  // namespace
}  // namespace talmora::resumen
