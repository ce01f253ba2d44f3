#pragma once
// One call of a front-end command as the shell hands it over: the command's name, its
// JSON object of arguments, the calling window and the reply through which exactly
// one answer goes back (a JSON value, or an error text the page shows unchanged).

#include <string>

#include "talmora/base/json.hpp"
#include "talmora/platform/bridge.hpp"

namespace talmora::desktop::commands {

struct CommandCall {
  std::string name;
  base::JsonValue args;  // an object; keys are the argument names
  std::string window;    // "main", "bubble" or "review"
  platform::InvokeReply reply;
};

}  // namespace talmora::desktop::commands
