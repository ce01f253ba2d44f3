#pragma once
// What the dictation tests share: a recorder of "dictation" events (compact JSON, in
// order), a count of them by kind and the process-wide flags put back to their start
// values.

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/desktop/dictation/dictation_flags.hpp"
#include "talmora/desktop/event_sink.hpp"

namespace talmora::desktop::test_support {

class DictationEventRecorder final : public EventSink {
 public:
  void emit_all(std::string_view event, const base::JsonValue& payload) override {
    std::lock_guard lock(mutex_);
    if (event == "dictation") events_.push_back(base::write_json_compact(payload));
  }
  void emit_to(std::string_view, std::string_view event, const base::JsonValue& payload) override {
    emit_all(event, payload);
  }
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The events whose kind is not "level".
  std::vector<std::string> events_without_levels() const {
    std::vector<std::string> out;
    for (auto& e : events()) {
      if (!e.starts_with("{\"kind\":\"level\"")) out.push_back(e);
    }
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

// How many of the events are of this kind.
inline size_t count_kind(const std::vector<std::string>& events, std::string_view kind) {
  const std::string key = "{\"kind\":\"" + std::string(kind) + "\"";
  size_t n = 0;
  for (const auto& e : events) n += e.starts_with(key) ? 1 : 0;
  return n;
}

inline void reset_dictation_flags() {
  auto& flags = dictation_flags();
  flags.shortcut_paused = false;
  flags.capture_running = false;
  flags.dictation_busy = false;
  flags.notice_shown = false;
}

}  // namespace talmora::desktop::test_support
