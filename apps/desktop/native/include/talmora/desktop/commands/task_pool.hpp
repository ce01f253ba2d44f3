#pragma once
// A few worker threads that run the task commands, so that a slow body (an update
// download, a request to the service) never holds the window thread. Tasks run in
// the order given, several at once, each with its worker's stop token; destroying the
// pool drops the tasks not yet started, asks the running ones to stop and joins the
// workers once they have ended.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace talmora::desktop::commands {

class TaskPool {
 public:
  explicit TaskPool(std::size_t threads);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  using Task = std::function<void(std::stop_token stop)>;
  void post(Task task);

 private:
  void work(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any ready_;
  std::deque<Task> tasks_;
  std::vector<std::jthread> workers_;  // last: joined before the queue goes
};

}  // namespace talmora::desktop::commands
