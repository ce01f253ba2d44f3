#pragma once
// The bridge between a page and native code. The page calls invoke(command, args) and
// gets a promise; native code answers it once with a JSON value or an error text
// (the promise then rejects with that text unchanged). Events travel to pages as JSON.

#include <functional>
#include <memory>
#include <string>

#include "talmora/base/json.hpp"
#include "talmora/base/result.hpp"

namespace talmora::platform {

struct InvokeRequest {
  std::string window;    // label of the calling window
  std::string origin;    // origin of the calling page, e.g. "app://main"
  std::string command;   // e.g. "get_settings" or "plugin:event|listen"
  base::JsonValue args;  // always an object; {} when the page passed none
};

// Answers one invoke. Copies share the answer: the first call wins and later calls
// are ignored. When the last copy is dropped unanswered, the page gets the error
// text kUnansweredInvoke. May be called from any thread.
class InvokeReply {
 public:
  using Sender = std::function<void(base::Result<base::JsonValue>)>;
  explicit InvokeReply(Sender sender);

  void operator()(base::Result<base::JsonValue> answer) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

inline constexpr const char* kUnansweredInvoke = "El comando no respondió.";

// Runs on the shell's window thread for every invoke of every window, plugin
// commands included; it must not block: long work answers later through the reply.
using InvokeHandler = std::function<void(InvokeRequest request, InvokeReply reply)>;

}  // namespace talmora::platform
