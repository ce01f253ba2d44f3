#pragma once
// Records every event as "<window> <event> <compact JSON>", in order; events to every
// window are recorded with the window "*".

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/desktop/event_sink.hpp"

namespace talmora::desktop::test_support {

class WindowEventLog final : public EventSink {
 public:
  void emit_all(std::string_view event, const base::JsonValue& payload) override {
    emit_to("*", event, payload);
  }
  void emit_to(std::string_view window, std::string_view event,
               const base::JsonValue& payload) override {
    std::lock_guard lock(mutex_);
    sent_.push_back(std::string(window) + " " + std::string(event) + " " +
                    base::write_json_compact(payload));
  }
  std::vector<std::string> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> sent_;
};

}  // namespace talmora::desktop::test_support
