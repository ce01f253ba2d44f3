#pragma once
// What the front-end commands do once their arguments are read: one member per
// command, answering the reply's JSON value or an error text. The dispatcher calls the
// main commands on the window thread and the task commands (start_recording,
// install_update, voice_status, voice_withdraw, voice_accept) on its worker threads, so
// those five must be safe to run alongside everything else. The task bodies that wait
// on the network get their worker's stop token and end soon after it is requested.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/json.hpp"
#include "talmora/base/result.hpp"
#include "talmora/desktop/settings/settings_record.hpp"
#include "talmora/text/pipeline/user_data.hpp"

namespace talmora::desktop::commands {

using Answer = base::Result<base::JsonValue>;

// How a transcript is rendered: which text ("transcript" or "summary"), the
// speakers' names and whether times are shown.
struct RenderRequest {
  std::string which;
  std::vector<std::string> names;
  bool times = false;
};

class CommandBodies {
 public:
  virtual ~CommandBodies() = default;

  // Runs `answer` (the body and its reply) in the order of the state's change events,
  // for the status commands that need it; the others simply run it.
  virtual void answer_in_event_order(std::string_view command,
                                     const std::function<void()>& answer) {
    (void)command;
    answer();
  }

  virtual Answer get_settings() = 0;
  virtual Answer set_specialty(Specialty specialty) = 0;
  virtual Answer set_advanced_spelling(bool on) = 0;
  virtual Answer finish_onboarding() = 0;
  virtual Answer engine_status() = 0;
  virtual Answer spelling_state() = 0;
  virtual Answer dictation_paused() = 0;
  virtual Answer test_microphone() = 0;
  virtual Answer open_microphone_settings() = 0;
  virtual Answer open_accessibility_settings() = 0;
  virtual Answer get_templates() = 0;
  virtual Answer save_templates(std::vector<text::Template> templates) = 0;
  virtual Answer get_dictionary() = 0;
  virtual Answer save_dictionary(std::vector<text::UserEntry> entries) = 0;
  virtual Answer parse_dictionary(const std::string& text) = 0;
  virtual Answer dictionary_text(const std::vector<text::UserEntry>& entries) = 0;
  virtual Answer last_dictation() = 0;
  virtual Answer arm_text(std::optional<std::string> text) = 0;
  virtual Answer components_progress() = 0;
  // The user's "Reintentar": the component installer tries again now.
  virtual Answer retry_components() = 0;
  virtual Answer start_recording(const std::string& path, bool speakers,
                                 std::optional<uint32_t> count, bool precise) = 0;
  virtual Answer cancel_recording() = 0;
  virtual Answer recording_status() = 0;
  virtual Answer recording_text(const RenderRequest& request) = 0;
  virtual Answer save_recording(const std::string& path, const RenderRequest& request) = 0;
  virtual Answer write_recording(const RenderRequest& request) = 0;
  virtual Answer recording_speakers() = 0;
  virtual Answer start_summary(const std::vector<std::string>& names) = 0;
  virtual Answer cancel_summary() = 0;
  virtual Answer cancel_long() = 0;
  virtual Answer long_status() = 0;
  virtual Answer update_state() = 0;
  virtual Answer install_update(std::stop_token stop) = 0;
  virtual Answer voice_status(std::stop_token stop) = 0;
  virtual Answer voice_withdraw(std::stop_token stop) = 0;
};

}  // namespace talmora::desktop::commands
