/*
 * Keeps update events in arrival order behind a mutex, so a test can read them while other threads
 * emit.
 */
#pragma once
// Records the "update" events as compact JSON.

#include <mutex>
#include <string>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/desktop/event_sink.hpp"

namespace talmora::desktop::test_support {

class UpdateEvents final : public EventSink {
 public:
  void emit_all(std::string_view event, const base::JsonValue& payload) override {
    if (event != "update") return;
    std::lock_guard lock(mutex_);
    events_.push_back(base::write_json_compact(payload));
  }
  // The first argument is dropped: a directed event is recorded like a broadcast one.
  void emit_to(std::string_view, std::string_view event, const base::JsonValue& payload) override {
    emit_all(event, payload);
  }
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    // A copy, so the caller reads it after the lock is released.
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

}  // namespace talmora::desktop::test_support
