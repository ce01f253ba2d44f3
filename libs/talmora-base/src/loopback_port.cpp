/*
 * Finds a free loopback TCP port and tells whether the listeners on a port belong to a given
 * process group. Picking lets the kernel choose by binding a temporary socket. The ownership check
 * reads Linux's /proc, collecting the inodes of listening sockets first and then those held open
 * by the group's processes; the inode number joins the two. Processes and sockets may change
 * during the scan, so the answer is a snapshot.
 */
#include "talmora/base/loopback_port.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

#include "talmora/base/file_io.hpp"

namespace talmora::base {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kListenState = "0A";

// Addresses as /proc/net/tcp{,6} print them (each 32-bit word in host order) that a
// connection to 127.0.0.1 can reach: the address itself, the wildcard, their
// IPv4-mapped IPv6 forms and the IPv6 wildcard of a dual-stack socket.
bool reaches_loopback(std::string_view address) {
  return address == "0100007F" || address == "00000000" ||
         address == "0000000000000000FFFF00000100007F" ||
         address == "0000000000000000FFFF000000000000" ||
         address == "00000000000000000000000000000000";
}

// Inodes of the sockets listening on the port at a loopback-reachable address.
void collect_listeners(const fs::path& table, uint16_t port, std::set<uint64_t>& inodes) {
  auto text = read_file(table);
  // An unreadable table adds nothing, so a system without IPv6 is still judged by its IPv4 table.
  if (!text) return;
  std::istringstream lines(*text);
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    // The queue and timer columns each hold a colon but no space, so each is one field and the
    // inode is the tenth.
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
          timeout >> inode)) {
      continue;
    }
    if (state != kListenState) continue;
    auto colon = local.find(':');
    if (colon == std::string::npos) continue;
    unsigned local_port = 0;
    auto port_text = std::string_view(local).substr(colon + 1);
    // Ports are printed in hexadecimal: 1F90 is 8080.
    auto [end, ec] =
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), local_port, 16);
    if (ec != std::errc() || local_port != port) continue;
    if (!reaches_loopback(std::string_view(local).substr(0, colon))) continue;
    uint64_t number = 0;
    if (std::from_chars(inode.data(), inode.data() + inode.size(), number).ec == std::errc()) {
      inodes.insert(number);
    }
  }
}

// The process group of a process, from /proc/<pid>/stat (the fields after the command
// name, which may itself hold spaces and parentheses).
bool in_group(const fs::path& proc_entry, int group) {
  auto stat = read_file(proc_entry / "stat");
  if (!stat) return false;
  // The last parenthesis ends the name: "12 (a) b) S 1 12" leaves "S 1 12", so the group is 12.
  auto close = stat->rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(stat->substr(close + 1));
  std::string state;
  long parent = 0, pgrp = 0;
  if (!(rest >> state >> parent >> pgrp)) return false;
  return pgrp == group;
}

// Socket inodes among the open files of one process.
void collect_sockets(const fs::path& proc_entry, std::set<uint64_t>& inodes) {
  std::error_code ec;
  // A process that has exited, or whose folder may not be read, sets ec and ends the loop without
  // adding more.
  for (fs::directory_iterator it(proc_entry / "fd", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code link_ec;
    auto target = fs::read_symlink(it->path(), link_ec).string();
    if (link_ec || !target.starts_with("socket:[") || !target.ends_with("]")) continue;
    uint64_t number = 0;
    // The prefix has 8 characters and the bracket one more, so "socket:[4242]" leaves 13 - 9 = 4
    // digits.
    auto digits = std::string_view(target).substr(8, target.size() - 9);
    if (std::from_chars(digits.data(), digits.data() + digits.size(), number).ec == std::errc()) {
      inodes.insert(number);
    }
  }
}

}  // namespace

Result<uint16_t> pick_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return error(system_error_text(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays zero, which makes bind choose a free one; getsockname then reads it back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  Result<uint16_t> port = error("");
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    port = error(system_error_text(errno));
  } else {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  // The socket is closed by now, so the port is not reserved for the caller.
  return port;
}

ListenerOwner loopback_listener_owner(uint16_t port, int process_group) {
  std::set<uint64_t> listeners;
  collect_listeners("/proc/net/tcp", port, listeners);
  collect_listeners("/proc/net/tcp6", port, listeners);
  if (listeners.empty()) return ListenerOwner::kNone;

  std::set<uint64_t> owned;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().string();
    // Only the folders with purely numeric names are processes.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!in_group(it->path(), process_group)) continue;
    collect_sockets(it->path(), owned);
  }
  for (uint64_t inode : listeners) {
    // One listener outside the group decides: listeners {10, 11} with owned {10} give kForeign. So
    // does a group socket whose process could not be read.
    if (!owned.contains(inode)) return ListenerOwner::kForeign;
  }
  return ListenerOwner::kGroup;
}

}  // namespace talmora::base
