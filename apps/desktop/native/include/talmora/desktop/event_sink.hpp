#pragma once
// Where the desktop library's events go: the web-view shell delivers them to the
// windows of the front end; tests record them. Emitting never fails the caller.

#include <string>
#include <string_view>

#include "talmora/base/json.hpp"

namespace talmora::desktop {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // To every window.
  virtual void emit_all(std::string_view event, const base::JsonValue& payload) = 0;
  // To the window with this label ("main", "bubble", "review").
  virtual void emit_to(std::string_view window, std::string_view event,
                       const base::JsonValue& payload) = 0;
};

// Drops every event; for code paths that run without windows.
class NullEventSink final : public EventSink {
 public:
  void emit_all(std::string_view, const base::JsonValue&) override {}
  void emit_to(std::string_view, std::string_view, const base::JsonValue&) override {}
};

}  // namespace talmora::desktop
