/*
 * Opens a loopback socket and counts its connections on a background thread until the object is
 * destroyed.
 */
#include "counting_listener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace talmora::standin {

CountingListener::CountingListener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero here, so bind takes a free one and getsockname reads it back.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), size) != 0 || ::listen(fd_, 8) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
    return;
  }
  port_ = ntohs(a.sin_port);
  thread_ = std::jthread([this] {
    for (;;) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      ++accepted_;
      ::close(c);
    }
  });
}

CountingListener::~CountingListener() {
  ::shutdown(fd_, SHUT_RDWR);
  // Joining before the close keeps the thread from calling accept on a closed descriptor.
  if (thread_.joinable()) thread_.join();
  ::close(fd_);
}

}  // namespace talmora::standin
