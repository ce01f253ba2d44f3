/*
 * Runs the summary model as a child process on a loopback port and asks it for chat answers over
 * HTTP. start_summary_server picks a port, starts the child and polls until /health answers 200;
 * chat_completion then posts one request and turns the answer into a ChatReply or an error. Both
 * look up who owns the listener on the port before they send anything. The child sits in a shared
 * ServerProcess whose lock guards kill, wait and try_wait, so another thread can end it through
 * stop_summary_server.
 */
#include "talmora/resumen/server/summary_server.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "talmora/base/loopback_port.hpp"
#include "talmora/base/unicode.hpp"

namespace talmora::resumen {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 300s;
constexpr auto kPollPause = 500ms;
constexpr auto kRequestLimit = 2400s;

void write_to_stderr(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Read anew for each answer, so the setting can change while a server runs. An empty value counts
// as set; one that is not valid UTF-8 counts as unset.
bool debug_requested() {
  const char* value = std::getenv("RESUMEN_DEPURAR");
  return value && base::is_valid_utf8(value);
}

}  // namespace

// Kill and wait happen under one lock, so a thread that polls the child under the same lock never
// sees it killed but not yet reaped. Results are dropped because the child may already have ended,
// which also makes repeated calls harmless.
void stop_summary_server(const std::shared_ptr<ServerProcess>& process) {
  if (!process) return;
  std::lock_guard lock(process->lock);
  (void)process->child.kill();
  (void)process->child.wait();
}

SummaryServer::~SummaryServer() {
  stop_summary_server(process_);
}

std::vector<std::string> summary_server_args(const std::filesystem::path& model, uint16_t port,
                                             unsigned threads) {
  return {"-m",
          model.string(),
          "--host",
          "127.0.0.1",
          "--port",
          std::to_string(port),
          "-c",
          "16384",
          "-np",
          "1",
          "-t",
          std::to_string(threads),
          "--no-webui",
          "--cache-ram",
          "0",
          "--log-disable",
          "--chat-template-kwargs",
          R"({"enable_thinking":false})"};
}

// A signal wins over a code, and with neither the text says code 0. Codes with the top bit set are
// negative as int and are written in hex: 0xC0000005 gives "0xc0000005" instead of -1073741819.
std::string exit_status_text(const base::ChildExit& exit) {
  if (exit.signal) return "signal: " + std::to_string(*exit.signal);
  const int code = exit.code.value_or(0);
  const auto bits = static_cast<uint32_t>(code);
  if (bits & 0x80000000u) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", bits);
    return std::string("exit code: ") + buf;
  }
  return "exit code: " + std::to_string(code);
}

base::Result<SummaryServer> start_summary_server(const std::filesystem::path& program,
                                                 const std::filesystem::path& model,
                                                 unsigned threads, SummaryServerOptions options) {
  if (!options.pick_port) options.pick_port = [] { return base::pick_loopback_port(); };
  if (!options.debug_line) options.debug_line = write_to_stderr;
  // Refers to the clock object itself, so it stays valid after options is moved into the server
  // below. There is no fallback as for the two callbacks: the pointer must not be null.
  base::Clock& clock = *options.clock;

  auto port = options.pick_port();
  if (!port) return port.error();

  base::ChildCommand command;
  command.program = program;
  command.args = summary_server_args(model, *port, threads);
  auto child = base::ChildProcess::start(command);
  if (!child) {
    return base::error("No se pudo iniciar el modelo de resumen: " + child.error().message);
  }

  SummaryServer server;
  server.process_ = std::make_shared<ServerProcess>(std::move(*child));
  base::HttpClientOptions agent;
  agent.timeouts.total = kRequestLimit;
  // Error statuses must come back as ordinary answers: a loading server's status only means
  // another poll, and read_chat_reply needs the body of a 500 to quote its message.
  agent.fail_on_http_error = false;
  agent.clock = &clock;
  server.agent_ = std::make_unique<base::HttpClient>(agent);
  server.port_ = *port;
  server.base_url_ = "http://127.0.0.1:" + std::to_string(*port);
  server.options_ = std::move(options);

  // On every failure below, dropping `server` kills the child and reaps it.
  ServerProcess& process = *server.process_;
  const auto started = clock.now();
  bool listener_is_ours = false;
  for (;;) {
    {
      // Held only for this check, not while sending or sleeping, so stop_summary_server can get in
      // from another thread between polls.
      std::lock_guard lock(process.lock);
      auto ended = process.child.try_wait();
      // Outer test: try_wait worked; inner test: the child has ended. A failed try_wait is treated
      // as still running, and the time limit then ends the loop.
      if (ended && *ended) {
        return base::error("El modelo de resumen se cerró al iniciar (" +
                           exit_status_text(**ended) + ").");
      }
    }
    // The port was free a moment ago; until the listener there is shown to be the
    // child's, nothing is sent to it.
    if (!listener_is_ours) {
      switch (base::loopback_listener_owner(server.port_, process.group)) {
        case base::ListenerOwner::kForeign:
          return base::error(
              "No se pudo iniciar el modelo de resumen: otro programa escucha en el puerto " +
              std::to_string(server.port_) + ".");
        case base::ListenerOwner::kGroup:
          listener_is_ours = true;
          break;
        case base::ListenerOwner::kNone:
          break;
      }
    }
    if (listener_is_ours) {
      base::HttpRequest health_request;
      health_request.url = server.base_url_ + "/health";
      auto health = server.agent_->send(health_request);
      if (health && health->head.status == 200) return server;
    }
    // Checked after a poll and with a strict comparison, so at exactly 300 s there is one more
    // pause and one more try.
    if (clock.now() - started > kStartLimit) {
      return base::error("El modelo de resumen tardó demasiado en iniciar.");
    }
    if (!clock.sleep_for(kPollPause, server.options_.stop)) {
      return base::error("No se pudo iniciar el modelo de resumen: se canceló la espera.");
    }
  }
}

base::Result<ChatReply> chat_completion(SummaryServer& server, std::string_view system,
                                        std::string_view user, uint32_t max_tokens,
                                        bool cache_prompt) {
  const std::string no_answer = "El modelo de resumen no respondió: ";
  // Asked again for each request, because the child may have died since the start and its port may
  // have been taken. The process lock is not taken here: the send below can last many minutes, and
  // a stop from another thread must be able to kill the child meanwhile.
  switch (base::loopback_listener_owner(server.port_, server.process_->group)) {
    case base::ListenerOwner::kGroup:
      break;
    case base::ListenerOwner::kForeign:
      return base::error(no_answer + "otro programa escucha en el puerto " +
                         std::to_string(server.port_) + ".");
    case base::ListenerOwner::kNone:
      return base::error(no_answer + "nadie escucha en el puerto " + std::to_string(server.port_) +
                         ".");
  }
  base::HttpRequest request;
  request.method = "POST";
  request.url = server.base_url_ + "/v1/chat/completions";
  request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  request.body = chat_request_body(system, user, max_tokens, cache_prompt);
  auto answer = server.agent_->send(request);
  if (!answer) return base::error(no_answer + answer.error().message);

  auto read = read_chat_reply(answer->head.status, answer->body);
  if (!read) return read.error();
  if (debug_requested()) server.options_.debug_line(chat_timings_line(read->body));
  return std::move(read->reply);
}

}  // namespace talmora::resumen
