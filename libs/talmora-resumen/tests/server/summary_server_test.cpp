/*
 * Tests the server wrapper against a real child process, the program at kStandin, over real
 * loopback connections. Each test writes a small JSON script in place of the model file; the
 * script tells the child how long to load, what to answer or when to die. The child logs its
 * arguments and then each chat request, so the tests can also check what was sent and what was
 * not. The 300 s start limit is tested with a manual clock, which the test advances while the
 * start runs on another thread.
 */
#include "talmora/resumen/server/summary_server.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/base/loopback_port.hpp"
#include "talmora/base/unique_fd.hpp"

namespace talmora::resumen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const fs::path kStandin = TALMORA_SUMMARY_STANDIN;

// Gives each test its own directory for the script and the log. Process id and test name are in
// its path, so tests running at the same time do not share files.
class SummaryServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("resumen-server-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left the same path behind, and old log lines would upset
    // the counts.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the stand-in's script as the model file, with the request log added.
  fs::path model(std::string script_members) {
    // script_members is the inside of a JSON object without braces. The comma is added only when
    // there are members, since a trailing one would be invalid JSON. The stream is a temporary, so
    // the file is closed and complete before the path is returned.
    fs::path path = dir_ / "modelo.gguf";
    std::ofstream(path) << "{\"log\":" << base::json_quote(log_path().string())
                        << (script_members.empty() ? "" : ",") << script_members << "}";
    return path;
  }
  fs::path log_path() const { return dir_ / "requests.log"; }

  std::vector<base::JsonValue> log_lines() const {
    std::ifstream in(log_path());
    std::vector<base::JsonValue> lines;
    // The parse result is dereferenced unchecked, so each line in the log has to be valid JSON.
    for (std::string line; std::getline(in, line);) lines.push_back(*base::parse_json(line));
    return lines;
  }

  fs::path dir_;
};

// For members known to be there: the value must be an object that holds the key. A member that is
// not a string gives a null pointer.
const std::string* string_member(const base::JsonValue& value, std::string_view key) {
  return base::json_lookup(*value.as_object(), key).value->as_string();
}

TEST_F(SummaryServerTest, StartsWithTheCommandLineAndWaitsForASlowHealth) {
  uint16_t port = 0;
  SummaryServerOptions options;
  // Picks a port the usual way but keeps a copy, since the expected URL and argument list below
  // need the number.
  options.pick_port = [&]() -> base::Result<uint16_t> {
    auto picked = base::pick_loopback_port();
    if (picked) port = *picked;
    return picked;
  };
  const auto model_path = model(R"("loading_ms":1500)");
  const auto begun = std::chrono::steady_clock::now();
  auto server = start_summary_server(kStandin, model_path, 3, options);
  ASSERT_TRUE(server.ok()) << server.error().message;
  // The child reports ready only after 1500 ms, so a shorter time would mean that start did not
  // wait for /health to succeed.
  EXPECT_GE(std::chrono::steady_clock::now() - begun, 1500ms);
  EXPECT_EQ(server->base_url(), "http://127.0.0.1:" + std::to_string(port));

  const auto lines = log_lines();
  // Only the argument line is there: the health polls do not show up in the log, which the counts
  // in later tests rely on.
  ASSERT_EQ(lines.size(), 1u);
  std::vector<base::JsonValue> expected;
  for (const auto& arg : summary_server_args(model_path, port, 3)) expected.emplace_back(arg);
  EXPECT_EQ(*base::json_lookup(*lines[0].as_object(), "argv").value,
            base::JsonValue(base::JsonArray(expected)));
  EXPECT_THAT(summary_server_args("m.gguf", 8080, 4),
              ::testing::ElementsAre("-m", "m.gguf", "--host", "127.0.0.1", "--port", "8080", "-c",
                                     "16384", "-np", "1", "-t", "4", "--no-webui", "--cache-ram",
                                     "0", "--log-disable", "--chat-template-kwargs",
                                     R"({"enable_thinking":false})"));
}

TEST_F(SummaryServerTest, StartFailuresAreReported) {
  auto exits = start_summary_server(kStandin, model(R"("exit_at_start":5)"), 1);
  ASSERT_FALSE(exits.ok());
  EXPECT_EQ(exits.error().message, "El modelo de resumen se cerró al iniciar (exit code: 5).");

  // Nothing exists at this path, so the start itself fails, before any port check or poll.
  auto missing = start_summary_server(dir_ / "llama-server", model(""), 1);
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.error().message, StartsWith("No se pudo iniciar el modelo de resumen: "));

  EXPECT_EQ(exit_status_text({3, std::nullopt}), "exit code: 3");
  // The cast makes the code negative, the form in which such an exit code is stored in an int.
  EXPECT_EQ(exit_status_text({static_cast<int>(0xC0000005u), std::nullopt}),
            "exit code: 0xc0000005");
  EXPECT_EQ(exit_status_text({std::nullopt, 9}), "signal: 9");
}

TEST_F(SummaryServerTest, SquattedPortGetsNothingAndFails) {
  // Binding with port 0 lets the system choose a free port, and getsockname then tells which one.
  // The socket stays open to the end of the test, so the child cannot take the port over.
  base::UniqueFd squatter(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(squatter.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(squatter.get(), 8), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(squatter.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
  const uint16_t port = ntohs(address.sin_port);

  SummaryServerOptions options;
  options.pick_port = [&]() -> base::Result<uint16_t> { return port; };
  auto server = start_summary_server(kStandin, model(""), 1, options);
  // The text is not checked, because two errors are possible: the loop may first see the child
  // exit or first see the foreign listener.
  ASSERT_FALSE(server.ok());
  // A listening socket becomes readable when a connection waits to be accepted. A poll result of 0
  // means that none arrived within 200 ms.
  pollfd waiting{squatter.get(), POLLIN, 0};
  EXPECT_EQ(::poll(&waiting, 1, 200), 0) << "a connection reached the other listener";
}

TEST_F(SummaryServerTest, ChatRequestsAndTheirFailures) {
  // The answers are used up in order, one per request: a cut-off reply, broken JSON, a 500 with a
  // message, a 500 with HTML, and a child that dies instead of answering.
  auto server = start_summary_server(
      kStandin,
      model(R"("answers":[{"content":"  Hechos\n","finish_reason":"length"},)"
            R"({"raw":"{\"choices\": [garbage"},{"status":500,"error":"sin memoria"},)"
            R"({"status":500,"raw":"<html>"},{"die":true}])"),
      1);
  ASSERT_TRUE(server.ok()) << server.error().message;

  auto first = chat_completion(*server, "sistema", "usuario «1»", 3000, false);
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_EQ(*first, (ChatReply{"Hechos", true}));
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(*string_member(lines[1], "content_type"), "application/json; charset=utf-8");
  EXPECT_EQ(*string_member(lines[1], "body"),
            chat_request_body("sistema", "usuario «1»", 3000, false));

  auto garbage = chat_completion(*server, "s", "u", 600, false);
  ASSERT_FALSE(garbage.ok());
  EXPECT_THAT(garbage.error().message, StartsWith("Respuesta inválida del modelo: "));

  auto error = chat_completion(*server, "s", "u", 600, false);
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.error().message, "El modelo de resumen respondió con error 500: sin memoria");

  auto html = chat_completion(*server, "s", "u", 600, false);
  ASSERT_FALSE(html.ok());
  EXPECT_THAT(html.error().message, StartsWith("Respuesta inválida del modelo: "));

  // The request is sent and the connection breaks. The next call fails earlier, at the listener
  // check, because nobody holds the port any more; both errors share the same opening.
  auto died = chat_completion(*server, "s", "u", 600, false);
  ASSERT_FALSE(died.ok());
  EXPECT_THAT(died.error().message, StartsWith("El modelo de resumen no respondió: "));
  auto after = chat_completion(*server, "s", "u", 600, false);
  ASSERT_FALSE(after.ok());
  EXPECT_THAT(after.error().message, StartsWith("El modelo de resumen no respondió: "));
  // One argument line plus five requests; the sixth call adds nothing.
  EXPECT_EQ(log_lines().size(), 6u) << "nothing is sent once the server is gone";

  stop_summary_server(server->process());  // already ended: nothing visible
  stop_summary_server(server->process());
}

TEST_F(SummaryServerTest, StopFromAnotherThreadFailsTheRequestInFlight) {
  // The answer is delayed by 60 s, longer than the 30 s allowed below, so the request can only
  // finish in time if the stop breaks it off.
  auto server =
      start_summary_server(kStandin, model(R"("answers":[{"content":"x","delay_ms":60000}])"), 1);
  ASSERT_TRUE(server.ok()) << server.error().message;
  // The loop after this waits for the second log line, which shows that the request has reached
  // the child. Stopping earlier could hit the listener check and miss the case of a request in
  // flight.
  auto request = std::async(std::launch::async,
                            [&] { return chat_completion(*server, "s", "u", 600, false); });
  while (log_lines().size() < 2) std::this_thread::sleep_for(10ms);
  // The thread gets its own shared_ptr, so it does not touch the SummaryServer that the request is
  // using.
  std::jthread canceller([process = server->process()] { stop_summary_server(process); });
  ASSERT_EQ(request.wait_for(30s), std::future_status::ready);
  auto reply = request.get();
  ASSERT_FALSE(reply.ok());
  EXPECT_THAT(reply.error().message, StartsWith("El modelo de resumen no respondió: "));
  // try_wait needs the same lock as in the start loop. It still reports the exit after
  // stop_summary_server has already waited for the child.
  std::lock_guard lock(server->process()->lock);
  auto ended = server->process()->child.try_wait();
  EXPECT_TRUE(ended.ok() && ended->has_value());
}

TEST_F(SummaryServerTest, DebugLineOnlyWhenAsked) {
  std::vector<std::string> lines;
  SummaryServerOptions options;
  options.debug_line = [&](std::string_view line) { lines.emplace_back(line); };
  auto server = start_summary_server(
      kStandin, model(R"("answers":[{"content":"x","finish_reason":"stop"}])"), 1, options);
  ASSERT_TRUE(server.ok()) << server.error().message;
  ::unsetenv("RESUMEN_DEPURAR");
  // The variable is removed first, so a value inherited from the environment cannot switch the
  // line on.
  ASSERT_TRUE(chat_completion(*server, "s", "u", 600, false).ok());
  EXPECT_TRUE(lines.empty());
  ::setenv("RESUMEN_DEPURAR", "", 1);
  // Set to an empty string on purpose: being set is enough.
  ASSERT_TRUE(chat_completion(*server, "s", "u", 600, false).ok());
  ::unsetenv("RESUMEN_DEPURAR");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "    consulta: leyó 120 tokens (250/s), escribió 30 (12.3/s), fin \"stop\"\n");
}

TEST_F(SummaryServerTest, ServerThatNeverGetsReadyIsKilledAfter300Seconds) {
  // Clock and options are declared before the future, so they are destroyed after it. That matters
  // when an assertion ends the test early: the future's destructor waits for the start, which
  // still uses both.
  base::ManualClock clock;
  SummaryServerOptions options;
  options.clock = &clock;
  auto start = std::async(std::launch::async, [&] {
    return start_summary_server(kStandin, model(R"("loading_ms":100000000)"), 1, options);
  });
  // Equals the start time the server code reads, although that runs on another thread: the clock
  // moves only in the loop below, and only once the start is already sleeping.
  const auto started = clock.now();
  while (start.wait_for(0ms) != std::future_status::ready) {
    // The clock advances only while the start sleeps, by exactly one poll pause. The 100 ms are
    // real time, so the loop also notices a start that has ended.
    if (clock.wait_for_waiters(1, 100ms)) {
      clock.advance(500ms);
      // Let the sleeper wake before its count is looked at again.
      const auto woke_by = std::chrono::steady_clock::now() + 5ms;
      while (clock.waiters() > 0 && std::chrono::steady_clock::now() < woke_by) {
        std::this_thread::sleep_for(1ms);
      }
    }
  }
  auto server = start.get();
  ASSERT_FALSE(server.ok());
  EXPECT_EQ(server.error().message, "El modelo de resumen tardó demasiado en iniciar.");
  // Polled every 0.5 s; 300 s exactly is still in time.
  EXPECT_GT(clock.now() - started, 300s);
  // The expected end is 300.5 s, the first poll past the limit. The bound leaves room for one
  // extra step, in case the sleeper wakes too slowly and the clock is advanced twice.
  EXPECT_LE(clock.now() - started, 301s);
}

}  // namespace
}  // namespace talmora::resumen
