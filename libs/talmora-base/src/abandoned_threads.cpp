#include "talmora/base/abandoned_threads.hpp"

#include <mutex>
#include <vector>

namespace talmora::base {

namespace {

// Destroyed at exit: asks each thread to stop and joins it.
struct AbandonedThreads {
  std::mutex mutex;
  std::vector<std::jthread> threads;
};

AbandonedThreads& abandoned() {
  static AbandonedThreads threads;
  return threads;
}

}  // namespace

void keep_until_exit(std::jthread thread) {
  auto& a = abandoned();
  std::lock_guard lock(a.mutex);
  a.threads.push_back(std::move(thread));
}

}  // namespace talmora::base
