/*
 * Sends HTTP requests over one reusable libcurl handle, to https addresses or, over plain http, to
 * loopback hosts. stream() does the work: it checks the URL and headers, sets up the handle and
 * runs the exchange, while libcurl calls on_header, on_body and on_progress, which share one
 * Transfer on its stack. send() is stream() with a sink that gathers the body up to a limit. A
 * callback that ends the exchange notes why in the Transfer, and stream() reports that in place of
 * libcurl's code. The handle has no lock, so calls on one client must not overlap.
 */
#include "talmora/base/http_client.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "talmora/base/library_text.hpp"

namespace talmora::base {
namespace {

// How we ended an exchange ourselves, as libcurl would name it.
struct Failure {
  CURLcode code;
  const char* text;  // libcurl's wording, for the log
};
constexpr Failure kTimedOut{CURLE_OPERATION_TIMEDOUT, "Timeout was reached"};
constexpr Failure kCancelled{CURLE_ABORTED_BY_CALLBACK, "Operation cancelled"};
constexpr Failure kNotWritten{CURLE_WRITE_ERROR, "Failure writing output to destination"};
constexpr Failure kHeadersUnread{CURLE_RECV_ERROR, "Failure reading the reply headers"};

Error failure_error(CURLcode code, std::string original) {
  return library_error(curl_failure_text(code), std::move(original));
}

// call_once makes a second thread wait until the first has finished the global set-up, so neither
// goes on with libcurl half prepared.
void ensure_curl() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) std::abort();
  });
}

bool iequals(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The casts matter for bytes above 127: a negative char is outside what tolower accepts.
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlFree {
  void operator()(char* p) const { curl_free(p); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK) return std::nullopt;
  // Owned before the copy is made, so that a throwing std::string does not leak libcurl's buffer.
  std::unique_ptr<char, CurlFree> owned(raw);
  return std::string(raw);
}

bool is_loopback_host(const std::string& host) {
  if (iequals(host, "localhost")) return true;
  if (host == "[::1]") return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  return false;
}

bool has_line_break(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// The state of one exchange, shared with libcurl's callbacks. Each callback has a
// catch-all: nothing may unwind through libcurl.
struct Transfer {
  const HttpClientOptions& options;
  const HttpClient::BodySink& sink;
  std::stop_token stop;
  Clock::TimePoint started;
  // Start of the body time limit; meaningful only while head_done is true.
  Clock::TimePoint head_arrived;
  Clock::TimePoint last_byte;  // of headers or body
  HttpResponseHead head;
  bool head_done = false;
  std::optional<Failure> failure;  // set when we ended the exchange ourselves

  // Normally runs at the blank line that ends the headers. deliver() and stream() call it again as
  // a fallback, and the guard keeps those calls from moving head_arrived, which would extend the
  // body limit.
  void finish_head() {
    if (head_done) return;
    head_done = true;
    head_arrived = options.clock->now();
  }

  bool deliver(std::string_view chunk) {
    finish_head();
    // The body of an error reply is dropped but counted as taken, so the exchange runs to its end
    // and stream() can report the HTTP status instead of a write failure.
    if (options.fail_on_http_error && head.status >= 400) return true;
    if (!sink(head, chunk)) {
      if (!failure) failure = kNotWritten;
      return false;
    }
    return true;
  }
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  try {
    t->last_byte = t->options.clock->now();
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      // A new status line: an interim 1xx reply may come before the real one.
      t->head = HttpResponseHead{};
      // Opens the head again: a proxy's reply to CONNECT carries a 200 and a blank line of its own
      // before the server's reply.
      t->head_done = false;
      auto space = line.find(' ');
      if (space != std::string_view::npos) {
        // Copied because strtol needs a terminating NUL, which the view lacks. "HTTP/1.1 404 Not
        // Found" gives 404; text that is no number gives 0.
        t->head.status = std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
      }
    } else if (line.empty()) {
      // An interim 1xx reply ends in a blank line too, but the headers limit must go on running
      // until the final reply's head.
      if (t->head.status >= 200) t->finish_head();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
      }
      t->head.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    }
    return n;
  } catch (...) {
    t->failure = kHeadersUnread;
    return 0;
  }
}

// Returning less than n for a chunk makes libcurl end the transfer; the reason is left in
// t->failure.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  try {
    t->last_byte = t->options.clock->now();
    return t->deliver(std::string_view(data, n)) ? n : 0;
  } catch (...) {
    if (!t->failure) t->failure = kNotWritten;
    return 0;
  }
}

// The one place where a stop request or a time limit takes effect. libcurl also calls it while no
// data moves, so a silent server is noticed too; a non-zero return ends the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  try {
    if (t->stop.stop_requested()) {
      t->failure = kCancelled;
      return 1;
    }
    const HttpTimeouts& limits = t->options.timeouts;
    Clock::TimePoint now = t->options.clock->now();
    // A limit that is not set does not apply. `total` and `headers` count from the start, `body`
    // from the end of the head, and `idle` from the last byte received. As last_byte begins at the
    // start time, a server that never answers, with headers at 10 s and idle at 5 s, is given up
    // after 5 s.
    bool late = (limits.total && now - t->started > *limits.total) ||
                (!t->head_done && limits.headers && now - t->started > *limits.headers) ||
                (t->head_done && limits.body && now - t->head_arrived > *limits.body) ||
                (limits.idle && now - t->last_byte > *limits.idle);
    if (late) {
      t->failure = kTimedOut;
      return 1;
    }
    return 0;
  } catch (...) {
    t->failure = kCancelled;
    return 1;
  }
}

}  // namespace

// When a name occurs more than once, the first value in order of arrival is returned.
std::optional<std::string> HttpResponseHead::header(std::string_view name) const {
  for (const auto& h : headers) {
    if (iequals(h.name, name)) return h.value;
  }
  return std::nullopt;
}

namespace {

struct UrlParts {
  std::string scheme;
  std::string host;
};

std::optional<UrlParts> parse_url(std::string_view url) {
  ensure_curl();
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed) return std::nullopt;
  // Flags of 0 let libcurl guess nothing: text without a scheme, such as "example.com/x", is
  // refused.
  if (curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  auto scheme = url_part(parsed.get(), CURLUPART_SCHEME);
  auto host = url_part(parsed.get(), CURLUPART_HOST);
  if (!scheme || !host) return std::nullopt;
  return UrlParts{std::move(*scheme), std::move(*host)};
}

bool is_allowed(const UrlParts& url) {
  if (iequals(url.scheme, "https")) return true;
  return iequals(url.scheme, "http") && is_loopback_host(url.host);
}

}  // namespace

bool is_allowed_url(std::string_view url) {
  auto parts = parse_url(url);
  return parts && is_allowed(*parts);
}

struct HttpClient::Impl {
  CURL* curl = nullptr;
  ~Impl() {
    if (curl) curl_easy_cleanup(curl);
  }
};

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
  // Comes before curl_easy_init, which would otherwise run the global set-up itself, outside the
  // once flag.
  ensure_curl();
  // May be null on failure; the constructor does not report it, stream() does.
  impl_->curl = curl_easy_init();
}

HttpClient::~HttpClient() = default;

Result<HttpResponse> HttpClient::send(const HttpRequest& request, std::stop_token stop) {
  HttpResponse response;
  bool too_long = false;
  BodySink collect = [&](const HttpResponseHead&, std::string_view chunk) {
    // The limit is inclusive: with a limit of 100 and 90 bytes held, a chunk of 10 fits, while one
    // of 11 ends the exchange. too_long is needed because stream() reports a refusing sink only as
    // a failed write.
    if (response.body.size() + chunk.size() > options_.max_buffered_body) {
      too_long = true;
      return false;
    }
    response.body.append(chunk);
    return true;
  };
  auto head = stream(request, collect, stop);
  if (!head) {
    if (too_long) {
      return library_error("la respuesta del servidor es demasiado grande", "Reply body too large");
    }
    return head.error();
  }
  response.head = std::move(*head);
  return response;
}

Result<HttpResponseHead> HttpClient::stream(const HttpRequest& request, const BodySink& sink,
                                            std::stop_token stop) {
  CURL* curl = impl_->curl;
  if (!curl) return failure_error(CURLE_FAILED_INIT, "Failed to initialize");
  auto url = parse_url(request.url);
  if (!url || !is_allowed(*url)) {
    return library_error("la dirección del servidor no es segura: se necesita https",
                         "URL refused: https is required except for loopback addresses");
  }
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& h : request.headers) {
    // A line break inside a name or value would end the header early and turn the rest into
    // further lines of the request.
    if (has_line_break(h.name) || has_line_break(h.value) || h.name.empty()) {
      return library_error("la petición al servidor no es válida", "Invalid request header");
    }
    std::string line = h.name + ": " + h.value;
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) return failure_error(CURLE_OUT_OF_MEMORY, "Out of memory");
    // Released only after the append succeeded, since on failure the old list is still ours to
    // free. Past the first header `grown` is the same pointer as before, so a reset without the
    // release would free the list it is meant to keep.
    headers.release();
    headers.reset(grown);
  }

  const Clock::TimePoint now = options_.clock->now();
  // `t` refers to the caller's sink and to options_, and libcurl gets its address; all of them
  // must outlive curl_easy_perform, which blocks until the exchange is over.
  Transfer t{options_, sink, stop, now, {}, now, {}, false, std::nullopt};
  char errbuf[CURL_ERROR_SIZE] = {};

  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  // Keeps libcurl from using signals for its timeouts, which does not go well with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect would lead to an address that is_allowed has not seen, so a 3xx reply is handed to
  // the caller as it is.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // A proxy from the environment (http_proxy, all_proxy) may serve the service, but
  // what goes to our own local servers stays on this computer.
  if (is_loopback_host(url->host)) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  // Despite its name this turns on_progress on; without it neither the stop token nor the limits
  // in HttpTimeouts would be looked at.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(options_.chunk_size));
  if (options_.timeouts.connect) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*options_.timeouts.connect);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ms.count()));
  }
  if (options_.max_announced_body) {
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(*options_.max_announced_body));
  }
  if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  if (request.method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps the pointer and makes no copy, so the request's body must stay unchanged until
    // the transfer ends. The explicit size lets the body contain NUL bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  CURLcode code = curl_easy_perform(curl);
  std::string described = errbuf[0] != '\0' ? errbuf : curl_easy_strerror(code);
  // Drops the pointers to this frame's buffer and transfer; the connection stays.
  curl_easy_reset(curl);
  if (code != CURLE_OK) {
    // libcurl gives the same code for a cancelled and a late exchange, as on_progress returns 1
    // for both; only t.failure tells them apart.
    if (t.failure) return failure_error(t.failure->code, t.failure->text);
    return failure_error(code, described);
  }
  t.finish_head();
  if (options_.fail_on_http_error && t.head.status >= 400) {
    return library_error(http_status_text(t.head.status),
                         "The requested URL returned error: " + std::to_string(t.head.status));
  }
  return std::move(t.head);
}

}  // namespace talmora::base
