// Serves the embedded front end on 127.0.0.1 for the browser tests, as the shell
// serves it to its web views: exact paths from the asset table, each file's content
// type and the program's content security policy; 404 for anything else. Prints
// "PORT <n>" once listening and stops when its standard input closes.

#include <httplib.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>

#include "talmora/desktop/config/content_policy.hpp"
#include "talmora/desktop/config/web_assets.hpp"
#include "talmora/platform/shell.hpp"

int main() {
  using namespace talmora::desktop::config;
  const WebAssetTable assets = WebAssetTable::embedded();
  const std::string policy = content_security_policy_header(assets, "/index.html");

  httplib::Server server;
  server.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
    const std::string path = request.path == "/" ? "/index.html" : request.path;
    auto bytes = assets.lookup(path);
    response.set_header("Content-Security-Policy", policy);
    if (!bytes) {
      response.status = 404;
      response.set_content("", "text/plain");
      return;
    }
    // As a body, httplib would brotli-compress each script and style sheet at the
    // slowest setting, most of a page load's time; a provider of known length goes out
    // as it is, as the shell hands the files to its web views.
    const std::size_t size = bytes->size();
    response.set_content_provider(
        size, talmora::platform::content_type_for_path(path),
        [content = std::move(*bytes)](std::size_t offset, std::size_t length,
                                      httplib::DataSink& sink) {
          return sink.write(content.data() + offset, length);
        });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::cerr << "web_asset_server: cannot listen on 127.0.0.1\n";
    return 1;
  }
  std::atomic<bool> listener_ended = false;
  std::jthread listener([&server, &listener_ended] {
    server.listen_after_bind();
    listener_ended = true;
  });
  std::cout << "PORT " << port << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  // A stop asked for before the listener has started would be lost, and the join would
  // wait for good.
  while (!server.is_running() && !listener_ended) {
    std::this_thread::yield();
  }
  server.stop();
  return 0;
}
