#pragma once
// The local language-model server that writes summaries: started from the "resumen"
// component as a child on a free loopback port, waited for until /health answers 200,
// sent chat requests, and stopped.
//
// Nothing is sent to the port before the listener there is shown to belong to the
// child's process group, and that is checked again before every chat request.
//
// Threads: the summary job starts the server and sends every request; any thread may
// stop it through the shared ServerProcess (its lock orders two stops).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "talmora/base/child_process.hpp"
#include "talmora/base/clock.hpp"
#include "talmora/base/http_client.hpp"
#include "talmora/base/result.hpp"
#include "talmora/resumen/server/chat_exchange.hpp"

namespace talmora::resumen {

// The running server's process, shared between the job and whoever may cancel it.
// The child leads a process group of its own and is its own kill-on-close job: its
// group is killed and it is reaped when the last reference goes.
struct ServerProcess {
  explicit ServerProcess(base::ChildProcess child) : child(std::move(child)) {}
  std::mutex lock;
  base::ChildProcess child;
  const int group = child.pid();
};

// Kills the process and waits for it to end; errors are ignored. Any thread.
void stop_summary_server(const std::shared_ptr<ServerProcess>& process);

struct SummaryServerOptions {
  base::Clock* clock = &base::system_clock();
  // How the port is chosen; a free loopback port by default.
  std::function<base::Result<uint16_t>()> pick_port;
  // Where the RESUMEN_DEPURAR line goes; standard error by default.
  std::function<void(std::string_view)> debug_line;
  // Ends the wait for readiness early (the program is ending).
  std::stop_token stop;
};

// One running server, owned by the summary job. Dropping it stops the process.
class SummaryServer {
 public:
  SummaryServer(SummaryServer&&) noexcept = default;
  SummaryServer& operator=(SummaryServer&&) noexcept = default;
  ~SummaryServer();

  const std::string& base_url() const { return base_url_; }
  uint16_t port() const { return port_; }
  const std::shared_ptr<ServerProcess>& process() const { return process_; }

 private:
  friend base::Result<SummaryServer> start_summary_server(const std::filesystem::path&,
                                                          const std::filesystem::path&, unsigned,
                                                          SummaryServerOptions);
  friend base::Result<ChatReply> chat_completion(SummaryServer&, std::string_view, std::string_view,
                                                 uint32_t, bool);
  SummaryServer() = default;

  std::shared_ptr<ServerProcess> process_;
  std::unique_ptr<base::HttpClient> agent_;
  std::string base_url_;
  uint16_t port_ = 0;
  SummaryServerOptions options_;
};

// The arguments after the program: -m MODEL --host 127.0.0.1 --port PORT -c 16384
// -np 1 -t THREADS --no-webui --cache-ram 0 --log-disable --chat-template-kwargs
// {"enable_thinking":false}.
std::vector<std::string> summary_server_args(const std::filesystem::path& model, uint16_t port,
                                             unsigned threads);

// "exit code: N" ("0x..." when the code's top bit is set), or "signal: N".
std::string exit_status_text(const base::ChildExit& exit);

// Starts the server and blocks until /health answers 200 (polled every 0.5 s on the
// clock), the process ends, another program listens on the port, or 300 s pass.
base::Result<SummaryServer> start_summary_server(const std::filesystem::path& program,
                                                 const std::filesystem::path& model,
                                                 unsigned threads,
                                                 SummaryServerOptions options = {});

// Sends one chat request and blocks until the whole answer has arrived.
base::Result<ChatReply> chat_completion(SummaryServer& server, std::string_view system,
                                        std::string_view user, uint32_t max_tokens,
                                        bool cache_prompt);

}  // namespace talmora::resumen
