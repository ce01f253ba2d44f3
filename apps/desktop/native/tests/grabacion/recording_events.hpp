#pragma once
// Records the "grabacion" and "resumen" events as compact JSON, and whether `busy` was
// still set when each one arrived.

#include <mutex>
#include <string>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/desktop/event_sink.hpp"
#include "talmora/desktop/grabacion/recordings.hpp"

namespace talmora::desktop::test_support {

struct RecordedEvent {
  std::string name;
  std::string json;
  bool busy = false;
};

class RecordingEvents final : public EventSink {
 public:
  explicit RecordingEvents(const Recordings& recordings) : recordings_(recordings) {}

  void emit_all(std::string_view event, const base::JsonValue& payload) override {
    if (event != "grabacion" && event != "resumen") return;
    std::lock_guard lock(mutex_);
    events_.push_back(
        {std::string(event), base::write_json_compact(payload), recordings_.busy.load()});
  }
  void emit_to(std::string_view, std::string_view event, const base::JsonValue& payload) override {
    emit_all(event, payload);
  }
  std::vector<RecordedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The payloads of one event, in order.
  std::vector<std::string> of(std::string_view name) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : events_) {
      if (e.name == name) out.push_back(e.json);
    }
    return out;
  }

 private:
  const Recordings& recordings_;
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};

}  // namespace talmora::desktop::test_support
