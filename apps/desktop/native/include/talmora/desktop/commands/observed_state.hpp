#pragma once
// A native state that pages mirror: a setter that stores the new value and emits its
// event, and the snapshot command's answer, both under one lock. Since the shell
// sends command replies and events to a page through one ordered queue, a page that
// listens first and then asks for the snapshot never ends with an older value than
// the last one stored. Any thread.

#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "talmora/base/json.hpp"
#include "talmora/desktop/event_sink.hpp"
#include "talmora/platform/bridge.hpp"

namespace talmora::desktop::commands {

template <class T>
class ObservedState {
 public:
  using ToJson = std::function<base::JsonValue(const T&)>;

  // `events` must outlive the state.
  ObservedState(T initial, EventSink& events, std::string event, ToJson to_json)
      : value_(std::move(initial)),
        events_(events),
        event_(std::move(event)),
        to_json_(std::move(to_json)) {}

  // Stores the value, then emits it.
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
    events_.emit_all(event_, to_json_(value_));
  }

  // Answers a snapshot command with the current value.
  void answer(const platform::InvokeReply& reply) const {
    std::lock_guard lock(mutex_);
    reply(to_json_(value_));
  }

  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  T value_;
  EventSink& events_;
  std::string event_;
  ToJson to_json_;
};

}  // namespace talmora::desktop::commands
