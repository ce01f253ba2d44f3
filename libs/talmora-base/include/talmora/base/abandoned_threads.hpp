#pragma once
// A place for threads whose starter stopped waiting for them (a start-up that timed
// out): the caller goes on at once, and the thread, which must end by itself, is
// joined when the program exits. Thread-safe.

#include <thread>

namespace talmora::base {

void keep_until_exit(std::jthread thread);

}  // namespace talmora::base
