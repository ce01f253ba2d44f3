/*
 * Runs an HTTP server on its own thread and lets a test change its answers between requests.
 * Scripted answers, counters and recorded headers share one mutex, since the handlers run on
 * httplib's worker threads. Body providers run after their handler has returned and the lock is
 * gone, so they work on copies of the package bytes. A second mutex and a condition variable hold
 * stalled downloads open until the destructor.
 */
#pragma once
// A stand-in of the update service on 127.0.0.1: the update query answers a scripted
// status and body; "/paquete" serves package bytes, with or without a length, or
// (hostile) announces a length and goes silent after the first bytes.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace talmora::desktop::test_support {

class UpdateServer {
 public:
  UpdateServer() {
    server_.Get(R"(/v1/updates/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      queries_.push_back(req.path);
      accepts_.push_back(req.get_header_value("Accept"));
      res.status = query_status_;
      if (!query_body_.empty()) res.set_content(query_body_, "application/json");
    });
    server_.Get("/paquete", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      // Counted before the status is looked at, so refused downloads count too.
      ++downloads_;
      res.status = package_status_;
      if (package_status_ != 200) return;
      if (stall_after_) {
        std::string first = package_.substr(0, *stall_after_);
        // httplib announces the given length and calls the provider until that many bytes are
        // written. The first call, at offset 0, writes the start and signals; the next has a
        // nonzero offset and blocks.
        res.set_content_provider(announced_, "application/octet-stream",
                                 [this, first](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset == 0) {
                                     sink.write(first.data(), first.size());
                                     stalled_.release();
                                     return true;
                                   }
                                   std::unique_lock lock(stop_mutex_);
                                   // Each download that gets here keeps a worker thread until the
                                   // server is destroyed.
                                   stop_cv_.wait(lock, [this] { return stopping_; });
                                   return false;
                                 });
      } else if (send_length_) {
        res.set_content(package_, "application/octet-stream");
      } else {
        std::string bytes = package_;
        res.set_chunked_content_provider(
            "application/octet-stream", [bytes](size_t offset, httplib::DataSink& sink) {
              if (offset < bytes.size()) {
                // Pieces of at most 4096 bytes: 10000 go out as 4096, 4096 and 1808, and the next
                // call ends the body.
                size_t n = std::min<size_t>(bytes.size() - offset, 4096);
                sink.write(bytes.data() + offset, n);
              } else {
                sink.done();
              }
              return true;
            });
      }
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~UpdateServer() {
    {
      std::lock_guard lock(stop_mutex_);
      // Set under the lock, or a provider between its check and its wait could miss the
      // notification.
      stopping_ = true;
    }
    // Stalled providers are woken first: the listening thread waits for its workers when it ends,
    // and the join would hang on one still blocked.
    stop_cv_.notify_all();
    server_.stop();
    thread_.join();
  }

  // Plain http works here because the address is loopback; update_endpoint refuses it for a remote
  // host.
  std::string api_base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/"; }
  std::string package_url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/paquete";
  }

  void answer_query(int status, std::string body) {
    std::lock_guard lock(mutex_);
    query_status_ = status;
    query_body_ = std::move(body);
  }
  void serve_package(std::string bytes, bool send_length = true, int status = 200) {
    std::lock_guard lock(mutex_);
    package_ = std::move(bytes);
    send_length_ = send_length;
    package_status_ = status;
    // Ends an earlier stall_package; otherwise the stall would still take precedence over
    // send_length.
    stall_after_.reset();
  }
  // Announces `announced` bytes, sends the first `sent` of `bytes` and then nothing.
  void stall_package(std::string bytes, std::size_t sent, std::size_t announced) {
    std::lock_guard lock(mutex_);
    package_ = std::move(bytes);
    package_status_ = 200;
    stall_after_ = sent;
    announced_ = announced;
  }
  // Waits (in real time) until a stalling download has its first bytes.
  bool wait_for_stall() { return stalled_.try_acquire_for(std::chrono::seconds(10)); }
  std::vector<std::string> queries() const {
    std::lock_guard lock(mutex_);
    return queries_;
  }
  std::vector<std::string> accepts() const {
    std::lock_guard lock(mutex_);
    return accepts_;
  }
  int downloads() const {
    std::lock_guard lock(mutex_);
    return downloads_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  int query_status_ = 204;
  std::string query_body_;
  std::vector<std::string> queries_;
  std::vector<std::string> accepts_;
  std::string package_;
  bool send_length_ = true;
  int package_status_ = 200;
  int downloads_ = 0;
  std::optional<std::size_t> stall_after_;
  std::size_t announced_ = 0;
  // A permit released before the test starts waiting is kept, so the signal cannot be missed.
  std::counting_semaphore<> stalled_{0};
  std::mutex stop_mutex_;
  std::condition_variable stop_cv_;
  bool stopping_ = false;
};

}  // namespace talmora::desktop::test_support
