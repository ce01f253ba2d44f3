// A stand-in of the summary model server (llama-server) for tests.
//
// Started with the real command line (-m MODEL ... --port PORT ...); it listens on
// 127.0.0.1:PORT and reads MODEL as a JSON script:
//   "exit_at_start": n      exit at once with code n, before listening
//   "loading_ms": n         GET /health answers 503 for n ms, then 200
//   "log": path             appends {"argv": [...]} once, then one line per chat request:
//                           {"content_type": ..., "body": the body as received}
//   "answers": [ ... ]      one per POST /v1/chat/completions, in order (the last one
//                           repeats): {"content", "finish_reason" (default "stop"),
//                           "status" (default 200), "error" (the error message when the
//                           status is not 200), "delay_ms", "die" (exit during the
//                           request), "raw" (this body as sent, not JSON)}

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;

std::mutex log_mutex;

void append_line(const std::string& path, const json& line) {
  if (path.empty()) return;
  std::lock_guard lock(log_mutex);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  out << line.dump() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string model;
  int port = 0;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-m") model = args[i + 1];
    if (args[i] == "--port") port = std::atoi(args[i + 1].c_str());
  }
  std::ifstream in(model, std::ios::binary);
  json script = json::parse(in, nullptr, false);
  if (model.empty() || port <= 0 || script.is_discarded() || !script.is_object()) {
    std::fprintf(stderr, "summary-standin: usage: -m SCRIPT.json --port PORT\n");
    return 2;
  }
  const std::string log = script.value("log", std::string());
  append_line(log, json{{"argv", args}});
  if (script.contains("exit_at_start")) return script["exit_at_start"].get<int>();

  const auto started = std::chrono::steady_clock::now();
  const auto loading = std::chrono::milliseconds(script.value("loading_ms", 0));
  const json answers = script.value("answers", json::array());
  std::size_t next = 0;
  std::mutex answers_mutex;

  httplib::Server server;
  server.Get("/health", [&](const httplib::Request&, httplib::Response& res) {
    if (std::chrono::steady_clock::now() - started < loading) {
      res.status = 503;
      res.set_content(R"({"error":{"code":503,"message":"Loading model"}})", "application/json");
      return;
    }
    res.set_content(R"({"status":"ok"})", "application/json");
  });
  server.Post("/v1/chat/completions", [&](const httplib::Request& req, httplib::Response& res) {
    append_line(log,
                json{{"content_type", req.get_header_value("Content-Type")}, {"body", req.body}});
    json answer = json::object();
    {
      std::lock_guard lock(answers_mutex);
      if (!answers.empty()) answer = answers[std::min(next, answers.size() - 1)];
      ++next;
    }
    if (answer.value("die", false)) std::_Exit(9);
    std::this_thread::sleep_for(std::chrono::milliseconds(answer.value("delay_ms", 0)));
    res.status = answer.value("status", 200);
    if (answer.contains("raw")) {
      res.set_content(answer["raw"].get<std::string>(), "application/json");
      return;
    }
    json body;
    if (res.status == 200) {
      body = {{"choices",
               json::array(
                   {{{"index", 0},
                     {"message",
                      {{"role", "assistant"}, {"content", answer.value("content", std::string())}}},
                     {"finish_reason", answer.value("finish_reason", "stop")}}})},
              {"timings",
               {{"prompt_n", 120},
                {"prompt_per_second", 250.4},
                {"predicted_n", 30},
                {"predicted_per_second", 12.34}}}};
    } else {
      body = {{"error", {{"code", res.status}, {"message", answer.value("error", std::string())}}}};
    }
    res.set_content(body.dump(), "application/json");
  });
  if (!server.listen("127.0.0.1", port)) {
    std::fprintf(stderr, "summary-standin: cannot listen on 127.0.0.1:%d\n", port);
    return 3;
  }
  return 0;
}
