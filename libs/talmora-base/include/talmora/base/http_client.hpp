#pragma once
// HTTP over libcurl: the program's own service (https, certificates checked
// against the system's store) and local servers (plain http on loopback only; any
// other http address is refused before a connection is made).
//
// Errors carry a short Spanish description of the failure (callers put it in
// brackets after their own text) and libcurl's own wording as the detail, for the
// log. A reply status is not an error unless `fail_on_http_error` asks for it.
//
// Time-outs other than connecting are measured on the injectable clock, checked
// each time libcurl reports progress (at least about once a second).
//
// Thread safety: one HttpClient is used by one thread at a time. It keeps its
// connection open between requests.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/clock.hpp"
#include "talmora/base/result.hpp"

namespace talmora::base {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method = "GET";  // GET or POST (any other method is sent as given)
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;  // sent with POST
};

struct HttpTimeouts {
  std::optional<Clock::Duration> connect;  // until the connection is made
  std::optional<Clock::Duration> headers;  // from the start until the status line and headers
  std::optional<Clock::Duration> body;     // from the headers until the end of the body
  std::optional<Clock::Duration> total;    // the whole exchange
  std::optional<Clock::Duration> idle;     // since the start or the last byte of the reply
};

struct HttpClientOptions {
  HttpTimeouts timeouts;
  // The largest piece of body handed to a body sink at once.
  std::size_t chunk_size = 64 * 1024;
  // A buffered reply (send) longer than this fails.
  std::size_t max_buffered_body = 16 * 1024 * 1024;
  // A reply whose announced length (Content-Length) exceeds this fails before its
  // body is read ("Maximum file size exceeded").
  std::optional<std::size_t> max_announced_body;
  // Statuses of 400 or more fail ("el servidor respondió con el error 404").
  bool fail_on_http_error = false;
  Clock* clock = &system_clock();
};

struct HttpResponseHead {
  long status = 0;
  std::vector<HttpHeader> headers;

  // The value of the first header of that name (case-insensitive).
  std::optional<std::string> header(std::string_view name) const;
};

struct HttpResponse {
  HttpResponseHead head;
  std::string body;
};

// True for https addresses and for http addresses of a loopback host (localhost,
// 127.0.0.0/8, [::1]).
bool is_allowed_url(std::string_view url);

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends the request and keeps the whole reply body in memory.
  Result<HttpResponse> send(const HttpRequest& request, std::stop_token stop = {});

  // Called with the reply's head and each piece of its body, in order; returning
  // false stops the exchange, which then fails.
  using BodySink = std::function<bool(const HttpResponseHead& head, std::string_view chunk)>;

  // Sends the request and streams the body to `sink`. Returns the head of the reply.
  // A stop request ends the exchange early with an error.
  Result<HttpResponseHead> stream(const HttpRequest& request, const BodySink& sink,
                                  std::stop_token stop = {});

 private:
  struct Impl;
  HttpClientOptions options_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talmora::base
