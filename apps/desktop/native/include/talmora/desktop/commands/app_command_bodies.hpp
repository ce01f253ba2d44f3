#pragma once
// The command bodies of the running program, over its managed state: the settings
// and user files, the dictation controller and its statuses, the LanguageTool worker,
// the components, the updates, and the recordings and voice-consent states behind
// small interfaces. A state that the program has not built answers
// kFeatureUnavailableText instead of failing.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/desktop/actualizacion/update_install.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/commands/command_bodies.hpp"
#include "talmora/desktop/dictation/controller_command.hpp"

namespace talmora::desktop {
class Sidecar;
class Updates;
class VoiceConsent;
}  // namespace talmora::desktop

namespace talmora::desktop::commands {

inline constexpr std::string_view kFeatureUnavailableText =
    "Esta función no está disponible en esta versión.";

// At most this many characters (code points) of a text are armed.
inline constexpr std::size_t kArmedTextLimit = 5000;

// The armed value of arm_text: the first kArmedTextLimit characters, or none when
// there is no text or those characters are only white space. Not trimmed.
std::optional<std::string> armed_text_value(const std::optional<std::string>& text);

// The recordings and summaries state, as the commands use it.
class RecordingCommands {
 public:
  virtual ~RecordingCommands() = default;
  virtual Answer begin_recording_job(const std::string& path, bool speakers,
                                     std::optional<uint32_t> count) = 0;
  virtual void cancel_recording() = 0;
  // [RecordingState, SummaryState]
  virtual base::JsonValue recording_status_pair() = 0;
  virtual uint64_t count_recording_speakers() = 0;
  virtual base::Result<std::string> get_recording_text(const RenderRequest& request) = 0;
  virtual base::Status save_recording_text(const std::string& path,
                                           const RenderRequest& request) = 0;
  virtual base::Status write_recording_to_document(const RenderRequest& request) = 0;
  virtual base::Status start_summary_job(const std::vector<std::string>& names) = 0;
  virtual void cancel_summary_and_stop_server() = 0;
};

// What the bodies use. Only `app` is required; each missing state makes its commands
// answer kFeatureUnavailableText.
struct CommandState {
  App* app = nullptr;
  Sidecar* sidecar = nullptr;
  Updates* updates = nullptr;
  UpdateInstallHooks install_hooks;
  RecordingCommands* recordings = nullptr;
  VoiceConsent* voice = nullptr;
  // Starts the microphone test on a thread of its own and returns at once.
  std::function<void()> start_microphone_test;
  // The text of the last dictation, if one is kept.
  std::function<std::optional<std::string>()> last_dictation;
  // Opens the desktop's sound settings where one is known (SoundSettingsOpener);
  // failures are not reported.
  std::function<void()> open_sound_settings;
};

class AppCommandBodies final : public CommandBodies {
 public:
  explicit AppCommandBodies(CommandState state) : state_(std::move(state)) {}

  Answer get_settings() override;
  Answer set_specialty(Specialty specialty) override;
  Answer set_advanced_spelling(bool on) override;
  Answer finish_onboarding() override;
  Answer engine_status() override;
  void answer_in_event_order(std::string_view command,
                             const std::function<void()>& answer) override;
  Answer spelling_state() override;
  Answer dictation_paused() override;
  Answer test_microphone() override;
  Answer open_microphone_settings() override;
  Answer open_accessibility_settings() override;
  Answer get_templates() override;
  Answer save_templates(std::vector<text::Template> templates) override;
  Answer get_dictionary() override;
  Answer save_dictionary(std::vector<text::UserEntry> entries) override;
  Answer parse_dictionary(const std::string& text) override;
  Answer dictionary_text(const std::vector<text::UserEntry>& entries) override;
  Answer last_dictation() override;
  Answer arm_text(std::optional<std::string> text) override;
  Answer components_progress() override;
  Answer retry_components() override;
  Answer start_recording(const std::string& path, bool speakers, std::optional<uint32_t> count,
                         bool precise) override;
  Answer cancel_recording() override;
  Answer recording_status() override;
  Answer recording_text(const RenderRequest& request) override;
  Answer save_recording(const std::string& path, const RenderRequest& request) override;
  Answer write_recording(const RenderRequest& request) override;
  Answer recording_speakers() override;
  Answer start_summary(const std::vector<std::string>& names) override;
  Answer cancel_summary() override;
  Answer cancel_long() override;
  Answer long_status() override;
  Answer update_state() override;
  Answer install_update(std::stop_token stop) override;
  Answer voice_status(std::stop_token stop) override;
  Answer voice_withdraw(std::stop_token stop) override;

 private:
  void send(ControllerCommand command);

  CommandState state_;
};

}  // namespace talmora::desktop::commands
