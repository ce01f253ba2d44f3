#pragma once
// What the tests of the compiled-in page in real windows share: shell options that serve
// it under the program's content security policy, the answers every window asks for at
// start, and a native side that answers the page's own commands from a table.

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "talmora/base/json.hpp"
#include "talmora/desktop/config/content_policy.hpp"
#include "talmora/desktop/config/web_assets.hpp"
#include "talmora/platform/bridge.hpp"
#include "talmora/platform/shell.hpp"

namespace talmora::desktop::test_support {

using Answers = std::map<std::string, base::JsonValue>;

// `assets` must outlive the shell; on_invoke is left to the caller.
inline platform::ShellOptions page_shell_options(const config::WebAssetTable& assets) {
  platform::ShellOptions options;
  options.content_security_policy = config::content_security_policy_header(assets, "/index.html");
  options.assets = [&assets](std::string_view path) { return assets.lookup(path); };
  return options;
}

// The settings, the program's name and the engine, spelling and pause states.
inline Answers startup_answers() {
  using base::JsonObject;
  return {
      {"get_settings", JsonObject{{"advancedSpelling", false},
                                  {"specialty", "medicina"},
                                  {"onboarded", true},
                                  {"voiceDonation", false},
                                  {"voiceWithdrawAccounts", base::JsonArray{}}}},
      {"app_info", JsonObject{{"name", "Norquill"}, {"version", "0.1.2"}}},
      {"engine_status", JsonObject{{"kind", "engineLoading"}}},
      {"spelling_state", "off"},
      {"dictation_paused", false},
  };
}

// Answers each command found in `answers`, any other with "Comando desconocido".
inline platform::InvokeHandler answer_from(Answers answers) {
  return
      [answers = std::move(answers)](platform::InvokeRequest request, platform::InvokeReply reply) {
        auto it = answers.find(request.command);
        if (it == answers.end()) {
          reply(base::error("Comando desconocido: " + request.command));
        } else {
          reply(it->second);
        }
      };
}

}  // namespace talmora::desktop::test_support
