#pragma once
// Turns SIGTERM and SIGINT into a call on a thread of our own, so that a request to
// end from outside (a logout, `kill`, Ctrl+C in a terminal) takes the program's
// orderly way out instead of ending it on the spot.
//
// One watch at a time per process. The handler only writes a byte to a pipe; the
// watch's thread reads it and calls `on_signal` (once per signal). The destructor puts
// the signals' previous handling back, stops the thread and joins it. Child processes
// started meanwhile get the default handling back when they exec.

#include <functional>
#include <thread>

#include "talmora/base/result.hpp"
#include "talmora/base/unique_fd.hpp"

namespace talmora::base {

class TerminationWatch {
 public:
  explicit TerminationWatch(std::function<void()> on_signal);
  ~TerminationWatch();
  // Whether the signals are being watched, or why not.
  const Status& started() const { return started_; }
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

 private:
  void watch();

  Status started_;
  std::function<void()> on_signal_;
  UniqueFd read_end_;
  UniqueFd write_end_;
  std::jthread thread_;
};

}  // namespace talmora::base
