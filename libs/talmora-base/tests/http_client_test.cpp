/*
 * Drives the HTTP client against a real server on a loopback port that the fixture starts for each
 * test. Plain handlers answer at once; the stalling ones signal arrived_ and then block until the
 * fixture opens the release gate, so a test can act while an exchange is surely under way. Time
 * limits are tested by moving a manual clock instead of waiting them out. Failures are checked in
 * two parts, a Spanish message for the user and a technical detail. The last test checks the URL
 * rule alone, then through a client.
 */
#include "talmora/base/http_client.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <semaphore>
#include <thread>

namespace talmora::base {
namespace {

using namespace std::chrono_literals;

// Starts from the default options and lets the callback change just the fields a test is about, so
// a client can be configured inside its constructor call.
HttpClientOptions options_with(const std::function<void(HttpClientOptions&)>& set) {
  HttpClientOptions o;
  set(o);
  return o;
}

HttpTimeouts limits_with(const std::function<void(HttpTimeouts&)>& set) {
  HttpTimeouts t;
  set(t);
  return t;
}

// A loopback server whose handlers the tests write. A handler that must stall
// waits on `release`, which the fixture opens before the server stops.
class HttpClientTest : public ::testing::Test {
 protected:
  // Handlers are registered and the port is bound before the thread starts listening, so url() has
  // its port by the time a test body runs.
  void SetUp() override {
    server_.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Echo-Range", req.get_header_value("Range"));
      res.set_content("hola mundo", "text/plain");
    });
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 201;
      // Joining the header and the body with a bar lets one comparison prove that both arrived.
      res.set_content(req.get_header_value("X-Token") + "|" + req.body, "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(1'000'000, 'b'), "application/octet-stream");
    });
    server_.Get("/stall-head", [this](const httplib::Request&, httplib::Response& res) {
      // Signals before blocking; the other way round, a test waiting on arrived_ would hang, as
      // the gate opens only in TearDown.
      arrived_.release();
      wait_release();
      res.set_content("late", "text/plain");
    });
    server_.Get("/stall-body", [this](const httplib::Request&, httplib::Response& res) {
      // The provider is called again until the announced 20 bytes are written. The first call, at
      // offset 0, sends ten, so the client holds the headers and half the body; the second call,
      // at offset 10, stalls.
      res.set_content_provider(20, "text/plain",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) {
                                   sink.write("0123456789", 10);
                                   arrived_.release();
                                   return true;
                                 }
                                 wait_release();
                                 sink.write("0123456789", 10);
                                 return true;
                               });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::jthread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }

  void TearDown() override {
    // The gate opens first because a handler still blocked in wait_release would keep the server's
    // thread from finishing after stop().
    release();
    server_.stop();
  }

  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

  void wait_release() {
    std::unique_lock lock(mutex_);
    // The flag never goes back to false, so a handler that arrives after the gate has opened
    // passes straight through, and a spurious wake-up goes back to waiting.
    cv_.wait(lock, [this] { return released_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }

  httplib::Server server_;
  int port_ = 0;
  std::jthread thread_;
  // Released once each time a stalling handler has the request.
  std::counting_semaphore<> arrived_{0};
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
};

TEST_F(HttpClientTest, SendsRequestsAndReturnsStatusHeadersAndBody) {
  HttpClient client;
  auto hello = client.send({"GET", url("/hello"), {{"Range", "bytes=5-"}}, {}});
  ASSERT_TRUE(hello.ok()) << hello.error().message;
  // The test server answers a Range itself.
  EXPECT_EQ(hello->head.status, 206);
  // Offset 5 of "hola mundo" is the m, so the range from 5 to the end is "mundo".
  EXPECT_EQ(hello->body, "mundo");
  // The server set this name as X-Echo-Range: lookup ignores case. The value also proves that the
  // request's own header was sent.
  EXPECT_EQ(hello->head.header("x-echo-range"), "bytes=5-");
  EXPECT_EQ(hello->head.header("content-type"), "text/plain");

  auto posted = client.send({"POST", url("/echo"), {{"X-Token", "abc"}}, "cuerpo"});
  ASSERT_TRUE(posted.ok()) << posted.error().message;
  EXPECT_EQ(posted->head.status, 201);
  EXPECT_EQ(posted->body, "abc|cuerpo");

  // A status is an answer, not a failure, unless the client is told otherwise.
  auto missing = client.send({"GET", url("/missing"), {}, {}});
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(missing->head.status, 404);
  HttpClient strict(options_with([](auto& o) { o.fail_on_http_error = true; }));
  auto refused = strict.send({"GET", url("/missing"), {}, {}});
  ASSERT_FALSE(refused.ok());
  // The message is the Spanish text for the user, while the detail keeps libcurl's English
  // wording.
  EXPECT_EQ(refused.error().message, "el servidor respondió con el error 404");
  EXPECT_EQ(refused.error().detail, "The requested URL returned error: 404");
}

TEST_F(HttpClientTest, StreamsTheBodyInBoundedPiecesAndStopsWhenTheSinkSaysSo) {
  // Pieces of at most 16384 bytes mean that the 1,000,000-byte body takes at least 62 calls of the
  // sink.
  HttpClient client(options_with([](auto& o) { o.chunk_size = 16 * 1024; }));
  std::size_t total = 0;
  std::size_t largest = 0;
  long status = 0;
  auto head = client.stream({"GET", url("/big"), {}, {}},
                            [&](const HttpResponseHead& h, std::string_view chunk) {
                              status = h.status;
                              total += chunk.size();
                              largest = std::max(largest, chunk.size());
                              return true;
                            });
  ASSERT_TRUE(head.ok()) << head.error().message;
  EXPECT_EQ(status, 200);
  EXPECT_EQ(total, 1'000'000u);
  EXPECT_LE(largest, 16u * 1024);

  std::size_t seen = 0;
  // A sink that returns false turns the exchange into a failure, and no more than one full piece's
  // worth of bytes may have reached it by then.
  auto stopped = client.stream({"GET", url("/big"), {}, {}},
                               [&](const HttpResponseHead&, std::string_view chunk) {
                                 seen += chunk.size();
                                 return false;
                               });
  EXPECT_FALSE(stopped.ok());
  EXPECT_LE(seen, 16u * 1024);

  // send() gathers the whole body in memory, so it has a cap of its own: 1000 bytes here against a
  // body of 1,000,000.
  HttpClient small(options_with([](auto& o) { o.max_buffered_body = 1000; }));
  auto too_big = small.send({"GET", url("/big"), {}, {}});
  ASSERT_FALSE(too_big.ok());
}

TEST_F(HttpClientTest, TimeOutsRunOnTheInjectedClock) {
  struct Case {
    std::string path;
    HttpTimeouts limits;
    Clock::Duration advance;
  };
  // Each advance is one second past the longest limit in its row, for example 601s for a body
  // limit of 600s. In that row the 30s header limit is already met, as the headers arrive before
  // the stall.
  const std::vector<Case> cases = {
      {"/stall-head", limits_with([](auto& t) { t.total = 20s; }), 21s},
      {"/stall-head", limits_with([](auto& t) { t.headers = 30s; }), 31s},
      {"/stall-body", limits_with([](auto& t) { t.headers = 30s, t.body = 600s; }), 601s},
      // Silence after the headers, or before them, with no limit on the whole body.
      {"/stall-body", limits_with([](auto& t) { t.idle = 60s; }), 61s},
      {"/stall-head", limits_with([](auto& t) { t.idle = 60s; }), 61s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Declared before the client and the mover, which both use it by address, so it is destroyed
    // after them. The mover joins at the end of each round.
    ManualClock clock;
    HttpClient client(options_with([&](auto& o) {
      o.timeouts = c.limits;
      o.clock = &clock;
    }));
    std::jthread mover([&] {
      // Nothing times out while the clock stands still; once it passes the limit
      // the exchange ends within about a second. The clock moves only after the
      // server has the request, so the client has surely read its start time.
      arrived_.acquire();
      std::this_thread::sleep_for(300ms);
      clock.advance(c.advance);
    });
    auto started = std::chrono::steady_clock::now();
    // The handler of each round stays blocked until TearDown, so every case added here holds one
    // more server worker for the rest of the test.
    auto reply = client.send({"GET", url(c.path), {}, {}});
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error().message, "el servidor tardó demasiado en responder");
    EXPECT_EQ(reply.error().detail, "Timeout was reached");
    // The mover sleeps 300ms of real time before touching the clock, so a shorter call would mean
    // that the client gave up without the clock having moved.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
  }
}

TEST_F(HttpClientTest, AnAnnouncedLengthOverTheLimitFailsBeforeTheBody) {
  // One byte less than the length the server announces. The failure comes from the header alone,
  // so the sink sees nothing; a limit of exactly 1,000,000 still passes below.
  HttpClient client(options_with([](auto& o) { o.max_announced_body = 999'999; }));
  std::size_t received = 0;
  auto head = client.stream({"GET", url("/big"), {}, {}}, [&](const auto&, std::string_view chunk) {
    received += chunk.size();
    return true;
  });
  ASSERT_FALSE(head.ok());
  EXPECT_EQ(head.error().message, "la respuesta del servidor es demasiado grande");
  EXPECT_EQ(head.error().detail, "Maximum file size exceeded");
  EXPECT_EQ(received, 0u);
  HttpClient exact(options_with([](auto& o) { o.max_announced_body = 1'000'000; }));
  EXPECT_TRUE(exact.send({"GET", url("/big"), {}, {}}).ok());
}

TEST_F(HttpClientTest, AStopRequestEndsAStalledExchange) {
  HttpClient client;
  std::stop_source stop;
  // Waiting for the handler's signal makes the stop arrive during the exchange, not before it has
  // begun.
  std::jthread stopper([&] {
    arrived_.acquire();
    stop.request_stop();
  });
  auto reply = client.send({"GET", url("/stall-head"), {}, {}}, stop.get_token());
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().message, "se canceló");
}

TEST_F(HttpClientTest, ConnectionFailuresAreSaidInSpanishAndKeepTheClientsDescription) {
  // A port that nobody listens on: bind, note it, close.
  int closed_port = 0;
  {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays 0 from the zero initialisation, so the system picks a free one, which
    // getsockname then reports.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    closed_port = ntohs(addr.sin_port);
    ::close(fd);
  }
  HttpClient client;
  auto reply =
      client.send({"GET", "http://127.0.0.1:" + std::to_string(closed_port) + "/", {}, {}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().message, "no se pudo conectar con el servidor");
  EXPECT_NE(reply.error().detail.find("127.0.0.1"), std::string::npos) << reply.error().detail;
}

TEST_F(HttpClientTest, LoopbackRequestsNeverGoThroughAProxyFromTheEnvironment) {
  // A proxy named by the environment would get the text meant for our own local
  // server, and could not reach that server anyway.
  httplib::Server proxy;
  // Atomic because the proxy's handler sets it on a server thread while the test reads it here.
  std::atomic<bool> proxied{false};
  proxy.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    proxied = true;
    res.status = 502;
  });
  int proxy_port = proxy.bind_to_any_port("127.0.0.1");
  ASSERT_GT(proxy_port, 0);
  std::jthread proxy_thread([&] { proxy.listen_after_bind(); });
  while (!proxy.is_running()) std::this_thread::sleep_for(1ms);
  const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy_port);

  // The request is plain http, to which libcurl applies either variable.
  for (const char* variable : {"http_proxy", "all_proxy"}) {
    SCOPED_TRACE(variable);
    ::setenv(variable, proxy_url.c_str(), 1);
    // Built while the variable is set and used before it is unset, so the proxy is on offer both
    // at construction and during the transfer.
    HttpClient client;
    auto reply = client.send({"GET", url("/hello"), {}, {}});
    ::unsetenv(variable);
    ASSERT_TRUE(reply.ok()) << reply.error().message;
    EXPECT_EQ(reply->head.status, 200);
    EXPECT_EQ(reply->body, "hola mundo");
    EXPECT_FALSE(proxied);
  }
  proxy.stop();
}

TEST_F(HttpClientTest, RefusesHeadersThatWouldSplitTheRequest) {
  HttpClient client;
  // A line break in a value would start a header line of its own, here X-Injected, and one in a
  // name does the same. An empty name cannot form a header at all.
  for (const HttpHeader& bad :
       std::vector<HttpHeader>{{"X-A", "1\r\nX-Injected: 2"}, {"X-A\n", "1"}, {"", "1"}}) {
    auto reply = client.send({"GET", url("/hello"), {bad}, {}});
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error().message, "la petición al servidor no es válida");
  }
}

TEST(HttpUrlPolicy, RequiresHttpsExceptOnLoopback) {
  struct Case {
    std::string url;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://servicio.example/v1/", true},
      {"https://10.1.2.3/", true},
      {"http://127.0.0.1:8080/v1/", true},
      {"http://127.9.9.9/", true},
      {"http://localhost:1/", true},
      {"http://[::1]:8080/", true},
      {"HTTP://127.0.0.1/", true},
      {"http://servicio.example/v1/", false},
      {"http://10.0.0.1/", false},
      {"http://127.0.0.1.example.com/", false},
      {"http://128.0.0.1/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"not a url", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_allowed_url(c.url), c.allowed) << c.url;

  HttpClient client;
  auto reply = client.send({"GET", "http://servicio.example/", {}, {}});
  ASSERT_FALSE(reply.ok());
  // This message, not a connection failure, shows that send() applies the URL rule itself.
  EXPECT_EQ(reply.error().message, "la dirección del servidor no es segura: se necesita https");
}

}  // namespace
}  // namespace talmora::base
