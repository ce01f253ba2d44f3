#pragma once
// Who listens on a loopback TCP port. Before the program sends text to a local server
// that it started on a port it picked, it makes sure that every socket that would take
// a connection to 127.0.0.1 on that port belongs to that server's process group, and
// not to some other program that took the port first.

#include <cstdint>

namespace talmora::base {

enum class ListenerOwner {
  kNone,     // nothing listens there yet
  kGroup,    // every listener belongs to a process of the group
  kForeign,  // at least one listener belongs to a process outside the group
};

// Looks at the listening sockets that a connection to 127.0.0.1:port could reach
// (127.0.0.1 and the IPv4 and IPv6 wildcard and mapped addresses) and at the open
// files of the processes of `process_group`. Any thread.
ListenerOwner loopback_listener_owner(uint16_t port, int process_group);

}  // namespace talmora::base
