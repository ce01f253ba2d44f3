#include "talmora/base/loopback_port.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>

namespace talmora::base {
namespace {

// A socket bound to an address (port 0: the system picks one), listening or not.
class Socket {
 public:
  Socket(const std::string& address, bool listening, uint16_t port = 0, bool reuse_port = false) {
    bool v6 = address.find(':') != std::string::npos;
    fd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    int zero = 0, one = 1;
    if (reuse_port) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    if (v6) ::setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    sockaddr_storage storage{};
    socklen_t size = 0;
    if (v6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
      a->sin6_family = AF_INET6;
      a->sin6_port = htons(port);
      ::inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
      size = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&storage);
      a->sin_family = AF_INET;
      a->sin_port = htons(port);
      ::inet_pton(AF_INET, address.c_str(), &a->sin_addr);
      size = sizeof *a;
    }
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&storage), size) != 0) return;
    if (listening && ::listen(fd_, 4) != 0) return;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&storage), &size) != 0) return;
    port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  }
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A child process in a process group of its own that holds none of the test's
// sockets, and, when given a port, listens on 127.0.0.1 there itself (sharing the port
// through SO_REUSEPORT). It ends when the test lets it go.
class OtherGroup {
 public:
  explicit OtherGroup(uint16_t shared_port = 0) {
    int stop[2], ready[2];
    if (::pipe(stop) != 0 || ::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      for (int fd = 3; fd < 1024; ++fd) {
        if (fd != stop[0] && fd != ready[1]) ::close(fd);
      }
      std::optional<Socket> own;
      if (shared_port != 0) own.emplace("127.0.0.1", true, shared_port, true);
      char c = own && own->port() != shared_port ? 'x' : 'r';
      (void)!::write(ready[1], &c, 1);
      while (::read(stop[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(stop[0]);
    ::close(ready[1]);
    write_end_ = stop[1];
    ::setpgid(pid_, pid_);
    char c = 0;
    ready_ = ::read(ready[0], &c, 1) == 1 && c == 'r';
    ::close(ready[0]);
  }
  bool ready() const { return ready_; }
  ~OtherGroup() {
    ::close(write_end_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  int group() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int write_end_ = -1;
  bool ready_ = false;
};

struct ReachCase {
  const char* name;
  std::string address;
};

void PrintTo(const ReachCase& c, std::ostream* os) {
  *os << c.name;
}

class ListenerOwnerReach : public testing::TestWithParam<ReachCase> {};

// Every address a connection to 127.0.0.1 can reach counts, whatever its family.
TEST_P(ListenerOwnerReach, TellsOurGroupFromAnother) {
  Socket listener(GetParam().address, true);
  ASSERT_NE(listener.port(), 0);
  OtherGroup other;
  EXPECT_EQ(loopback_listener_owner(listener.port(), ::getpgrp()), ListenerOwner::kGroup);
  EXPECT_EQ(loopback_listener_owner(listener.port(), other.group()), ListenerOwner::kForeign);
}

INSTANTIATE_TEST_SUITE_P(ListenerOwner, ListenerOwnerReach,
                         testing::Values(ReachCase{"Loopback", "127.0.0.1"},
                                         ReachCase{"Wildcard", "0.0.0.0"},
                                         ReachCase{"DualStackWildcard", "::"},
                                         ReachCase{"MappedLoopback", "::ffff:127.0.0.1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoopbackPort, PicksAPortNobodyHolds) {
  auto port = pick_loopback_port();
  ASSERT_TRUE(port.ok()) << port.error().message;
  EXPECT_NE(*port, 0);
  EXPECT_EQ(loopback_listener_owner(*port, ::getpgrp()), ListenerOwner::kNone);
  Socket again("127.0.0.1", true, *port);  // released: binding it works
  EXPECT_EQ(again.port(), *port);
}

TEST(ListenerOwner, NothingListening) {
  // Bound but not listening: the port is taken yet takes no connection.
  Socket bound("127.0.0.1", false);
  ASSERT_NE(bound.port(), 0);
  EXPECT_EQ(loopback_listener_owner(bound.port(), ::getpgrp()), ListenerOwner::kNone);
  // A listener on another loopback address is not reached through 127.0.0.1.
  Socket elsewhere("127.0.0.2", true);
  ASSERT_NE(elsewhere.port(), 0);
  EXPECT_EQ(loopback_listener_owner(elsewhere.port(), ::getpgrp()), ListenerOwner::kNone);
}

TEST(ListenerOwner, ASecondListenerOnTheSamePortIsForeign) {
  // Two sockets of one user can share a port with SO_REUSEPORT and the system then
  // hands each new connection to either: ours alone is not enough.
  Socket ours("127.0.0.1", true, 0, true);
  ASSERT_NE(ours.port(), 0);
  EXPECT_EQ(loopback_listener_owner(ours.port(), ::getpgrp()), ListenerOwner::kGroup);
  OtherGroup other(ours.port());
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(loopback_listener_owner(ours.port(), ::getpgrp()), ListenerOwner::kForeign);
  EXPECT_EQ(loopback_listener_owner(ours.port(), other.group()), ListenerOwner::kForeign);
}

}  // namespace
}  // namespace talmora::base
