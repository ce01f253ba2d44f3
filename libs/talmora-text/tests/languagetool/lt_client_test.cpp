// The accent check against the LanguageTool stand-in (a Java process): needs Java.
#include "talmora/text/languagetool/lt_client.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "counting_listener.hpp"
#include "lt_standin.hpp"
#include "talmora/base/loopback_port.hpp"

namespace talmora::text {
namespace {

using namespace std::chrono_literals;

const std::string kEmoji = "\xF0\x9F\x98\x80";  // 2 UTF-16 units

std::string match_json(int offset, int length, const std::string& value, const std::string& rule) {
  return R"({"message":"m","offset":)" + std::to_string(offset) + R"(,"length":)" +
         std::to_string(length) + R"(,"replacements":[{"value":")" + value +
         R"("}],"context":{"text":"x","offset":0,"length":1},"rule":{"id":")" + rule +
         R"(","category":{"id":"C"}}})";
}

std::string reply_json(const std::vector<std::string>& matches) {
  std::string out = R"({"software":{"name":"LanguageTool"},"matches":[)";
  for (std::size_t i = 0; i < matches.size(); ++i) out += (i ? "," : "") + matches[i];
  return out + "]}";
}

struct CheckCase {
  const char* name;
  std::string text;
  std::string rule;   // the stand-in's rule for this text (without "rule.1.")
  std::string reply;  // written to reply.json when not empty
  bool succeeds;
  LtCorrection expected;  // when it succeeds
  // Checked with the program's 400 ms client; the other cases use a patient one, so
  // that a busy machine's slow Java answer cannot pass for the fault under test.
  bool stalls = false;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class LtCheck : public testing::TestWithParam<CheckCase> {
 protected:
  void SetUp() override {
    const CheckCase& c = GetParam();
    if (!c.reply.empty()) standin_.write_file("reply.json", c.reply);
    // The case's rule answers its text only; anything else gets no matches.
    std::string script = "rule.1.text=" + properties_value(c.text) + "\n";
    std::istringstream lines(c.rule);
    for (std::string line; std::getline(lines, line);) script += "rule.1." + line + "\n";
    standin_.set_script(script);
    auto port = base::pick_loopback_port();
    ASSERT_TRUE(port.ok());
    auto child = standin_.start(*port);
    ASSERT_TRUE(child.ok()) << child.error().message;
    child_.emplace(std::move(*child));
    ASSERT_EQ(standin_.wait_ready(), *port);
    client_ = new_languagetool_client(*port, 400ms);
    client_.owner_group = child_->pid();  // the stand-in leads its own process group
    patient_ = new_languagetool_client(*port, 20s);
    patient_.owner_group = child_->pid();
    // A fresh Java server is slow to answer its first requests, as the real one is; the
    // program warms it up before use, and so does the test.
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(check_with_languagetool(patient_, "Hola.", nullptr).ok());
  }

  static std::string properties_value(const std::string& text) {
    std::string out;
    for (char ch : text) {
      if (ch == '\\') {
        out += "\\\\";
      } else if (ch == '\n') {
        out += "\\n";
      } else {
        out += ch;
      }
    }
    return out;
  }

  standin::LtStandin standin_;
  std::optional<base::ChildProcess> child_;
  LanguageToolClient client_;   // 400 ms, as the program builds it
  LanguageToolClient patient_;  // 20 s
};

TEST_P(LtCheck, AgainstTheServer) {
  const CheckCase& c = GetParam();
  auto known = [](std::string_view w) { return w == "medico"; };
  const auto before = std::chrono::steady_clock::now();
  auto result = check_with_languagetool(c.stalls ? client_ : patient_, c.text, known);
  const auto took = std::chrono::steady_clock::now() - before;

  // The request is one form body with exactly the language and the text.
  ASSERT_FALSE(standin_.requests().empty());
  EXPECT_EQ(standin_.requests().back(), standin::lt_form_body(c.text));
  if (c.succeeds) {
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(*result, c.expected);
  } else {
    EXPECT_FALSE(result.ok());
  }
  // A stalled server costs the dictation the time-out, not its own delay.
  if (c.stalls) {
    EXPECT_LT(took, 3000ms);
  }
}

INSTANTIATE_TEST_SUITE_P(
    LtClient, LtCheck,
    testing::Values(
        CheckCase{"QueTilde",
                  "no sé que hacer",
                  "body.file=reply.json",
                  reply_json({match_json(6, 3, "qué", "QUE_TILDE1")}),
                  true,
                  {"no sé qué hacer", {{"QUE_TILDE1", "que", "qué"}}}},
        CheckCase{
            "OverlappingEdits",
            "se que esta bien",
            "body.file=reply.json",
            // 0-6 overlaps 3-6 (applied first, from the end); 7-11 is apart.
            reply_json({match_json(0, 6, "sé que", "SE"), match_json(3, 3, "qué", "QUE_TILDE1"),
                        match_json(7, 4, "está", "ESTA_TILDE")}),
            true,
            {"se qué está bien", {{"QUE_TILDE1", "que", "qué"}, {"ESTA_TILDE", "esta", "está"}}}},
        CheckCase{"EmojiBeforeTheEdit",
                  kEmoji + " que pasa",
                  "body.file=reply.json",
                  reply_json({match_json(0, 1, "x", "SE"), match_json(3, 3, "qué", "QUE_TILDE1")}),
                  true,
                  {kEmoji + " qué pasa", {{"QUE_TILDE1", "que", "qué"}}}},
        CheckCase{"FormEncoding",
                  "a&b=c+d %\nmás",
                  "body={\"matches\":[]}",
                  "",
                  true,
                  {"a&b=c+d %\nmás", {}}},
        CheckCase{"ReplyNotJson", "que", "body=<html>Internal error</html>", "", false, {}},
        CheckCase{"ReplyCutShort", "que", "body={\"matches\":[", "", false, {}},
        CheckCase{"ErrorStatus", "que", "status=500\nbody={\"matches\":[]}", "", false, {}},
        CheckCase{"SlowerThanTheTimeOut",
                  "que",
                  "delay.ms=10000\nbody={\"matches\":[]}",
                  "",
                  false,
                  {},
                  true},
        CheckCase{"ServerDiesOnTheRequest", "que", "action=die", "", false, {}},
        CheckCase{"ConnectionDropped", "que", "action=close", "", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program's server on the port is not asked at all.
class LtCheckOwner : public LtCheck {};

TEST_P(LtCheckOwner, ServerOfAnotherGroupIsNotAsked) {
  const std::size_t before = standin_.requests().size();
  LanguageToolClient client = client_;
  client.owner_group = ::getpgrp();  // the test's group, which the stand-in left
  EXPECT_FALSE(check_with_languagetool(client, GetParam().text, nullptr).ok());
  EXPECT_EQ(standin_.requests().size(), before);
  EXPECT_TRUE(check_with_languagetool(patient_, GetParam().text, nullptr).ok());
  EXPECT_EQ(standin_.requests().size(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(LtClient, LtCheckOwner,
                         testing::Values(CheckCase{
                             "Foreign", "que", "body={\"matches\":[]}", "", true, {"que", {}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A proxy named by the environment, as on many office networks: it counts the
// connections it gets and answers none.
class EnvironmentProxy {
 public:
  EnvironmentProxy() {
    if (listener_.port() == 0) return;
    const std::string url = "http://127.0.0.1:" + std::to_string(listener_.port());
    for (const char* name : kVariables) ::setenv(name, url.c_str(), 1);
  }
  ~EnvironmentProxy() {
    for (const char* name : kVariables) ::unsetenv(name);
  }
  int accepted() const { return listener_.accepted(); }

 private:
  static constexpr const char* kVariables[] = {"http_proxy", "all_proxy", "ALL_PROXY"};
  standin::CountingListener listener_;
};

// The text goes straight to the local server, never in clear through a proxy.
class LtCheckProxy : public LtCheck {};

TEST_P(LtCheckProxy, ProxyOfTheEnvironmentIsNotUsed) {
  EnvironmentProxy proxy;
  auto result = check_with_languagetool(patient_, GetParam().text, nullptr);
  EXPECT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(proxy.accepted(), 0);
  EXPECT_EQ(standin_.requests().back(), standin::lt_form_body(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(LtClient, LtCheckProxy,
                         testing::Values(CheckCase{
                             "Proxy", "que", "body={\"matches\":[]}", "", true, {"que", {}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LtClient, NoServerOnThePortFails) {
  auto port = base::pick_loopback_port();
  ASSERT_TRUE(port.ok());
  auto client = new_languagetool_client(*port, 400ms);
  EXPECT_EQ(client.url, "http://127.0.0.1:" + std::to_string(*port) + "/v2/check");
  EXPECT_FALSE(check_with_languagetool(client, "que", nullptr).ok());
}

}  // namespace
}  // namespace talmora::text
