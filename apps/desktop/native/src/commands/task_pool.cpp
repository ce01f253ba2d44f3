/*
 * Runs posted tasks on a fixed set of threads that share one locked queue, oldest task first.
 */
#include "talmora/desktop/commands/task_pool.hpp"

namespace talmora::desktop::commands {

TaskPool::TaskPool(std::size_t threads) {
  // With no worker, a posted task would never run.
  if (threads == 0) threads = 1;
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    workers_.emplace_back([this](std::stop_token stop) { work(stop); });
  }
}

TaskPool::~TaskPool() {
  for (auto& worker : workers_) worker.request_stop();
  ready_.notify_all();
  workers_.clear();
  // Tasks never started are dropped here; their replies answer the page themselves.
  std::lock_guard lock(mutex_);
  tasks_.clear();
}

void TaskPool::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void TaskPool::work(std::stop_token stop) {
  while (true) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      // False comes back only when a stop is requested and the queue is empty.
      if (!ready_.wait(lock, stop, [this] { return !tasks_.empty(); })) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs outside the lock, so other workers and post can go on.
    task(stop);
  }
}

}  // namespace talmora::desktop::commands
