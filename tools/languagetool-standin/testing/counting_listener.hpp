#pragma once
// A listener of someone else on a free loopback port: it accepts and closes every
// connection and counts them, so a test can show that nothing was sent to it.

#include <atomic>
#include <cstdint>
#include <thread>

namespace talmora::standin {

class CountingListener {
 public:
  CountingListener();
  ~CountingListener();
  CountingListener(const CountingListener&) = delete;
  CountingListener& operator=(const CountingListener&) = delete;

  // 0 when the socket could not be set up.
  uint16_t port() const { return port_; }
  int accepted() const { return accepted_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<int> accepted_{0};
  std::jthread thread_;
};

}  // namespace talmora::standin
