#pragma once
// Loopback ports for the local servers that the program starts: a free port to give
// a server, and who listens there. Before the program sends text to such a server it
// makes sure that every socket that would take a connection to 127.0.0.1 on that port
// belongs to that server's process group, and not to some other program that took
// the port first or shares it.

#include <cstdint>

#include "talmora/base/result.hpp"

namespace talmora::base {

// A port that the system had free on 127.0.0.1: bound with port 0, read and released
// again, so another program may still take it before the server binds it. The error
// carries the system's text.
Result<uint16_t> pick_loopback_port();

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
