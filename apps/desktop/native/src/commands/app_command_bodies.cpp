/*
 * Carries out the commands of the app's pages by calling the services held in state_ and turning
 * their results into JSON answers or errors. Several services and hooks are optional. When one is
 * absent, a command answers with the unavailable error, a neutral value or a plain null, depending
 * on what the page can do with it. Commands that change the specialty, the templates or the
 * dictionary store the change first and then tell the dictation controller to reload.
 */
#include "talmora/desktop/commands/app_command_bodies.hpp"

#include <mutex>

#include "talmora/base/unicode.hpp"
#include "talmora/desktop/actualizacion/updates.hpp"
#include "talmora/desktop/componentes/componentes.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/dictation/dictation_flags.hpp"
#include "talmora/desktop/languagetool/languagetool.hpp"
#include "talmora/desktop/settings/settings.hpp"
#include "talmora/desktop/settings/user_files.hpp"
#include "talmora/desktop/settings/user_records.hpp"
#include "talmora/desktop/voz/voice_consent.hpp"

namespace talmora::desktop::commands {

namespace {

base::Error unavailable() {
  return base::error(std::string(kFeatureUnavailableText));
}

// JSON null is the answer of a command that succeeded and has no value to give.
Answer nothing() {
  return base::JsonValue(nullptr);
}

Answer from_status(const base::Status& status) {
  if (!status.ok()) return status.error();
  return nothing();
}

}  // namespace

// The blank test runs on the shortened text, so text whose first visible character lies beyond the
// limit counts as absent. Otherwise the head is returned with its surrounding white space intact.
std::optional<std::string> armed_text_value(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string head = base::take_chars(*text, kArmedTextLimit);
  if (base::trim_white_space(head).empty()) return std::nullopt;
  return head;
}

void AppCommandBodies::send(ControllerCommand command) {
  // Without a controller the command is dropped and the caller still reports success.
  if (state_.app->controller) send_controller_command(*state_.app->controller, std::move(command));
}

Answer AppCommandBodies::get_settings() {
  return settings_to_json(load_settings(*state_.app));
}

Answer AppCommandBodies::set_specialty(Specialty specialty) {
  {
    // The lock spans load, change and save, because another settings change in between would be
    // overwritten by this older copy. The scope ends before the reload is sent, so a controller
    // that reads the settings in response finds the lock free and the save done.
    std::lock_guard hold(settings_lock());
    Settings settings = load_settings(*state_.app);
    settings.specialty = specialty;
    save_settings(settings, *state_.app);
  }
  send(cmd::Reload{});
  return nothing();
}

Answer AppCommandBodies::set_advanced_spelling(bool on) {
  set_advanced_spelling_setting(*state_.app, on);
  // The sidecar gets the value just passed in. Without a sidecar only the setting changes.
  if (state_.sidecar) start_sidecar_worker(*state_.sidecar, *state_.app, on);
  return nothing();
}

Answer AppCommandBodies::finish_onboarding() {
  std::lock_guard hold(settings_lock());
  Settings settings = load_settings(*state_.app);
  settings.onboarded = true;
  save_settings(settings, *state_.app);
  return nothing();
}

Answer AppCommandBodies::engine_status() {
  // With no status source yet, the page is told that the engine is loading instead of getting an
  // error.
  if (!state_.app->engine_status) return dictation_event_json(ev::EngineLoading{});
  return dictation_event_json(state_.app->engine_status->current());
}

void AppCommandBodies::answer_in_event_order(std::string_view command,
                                             const std::function<void()>& answer) {
  // Only the engine_status answer is handed to the status source, which also produces the value,
  // so that it keeps its place among the engine's events. Other commands, and this one without a
  // source, are answered right here.
  if (command == "engine_status" && state_.app->engine_status) {
    state_.app->engine_status->in_event_order(answer);
  } else {
    answer();
  }
}

Answer AppCommandBodies::spelling_state() {
  // A missing sidecar is a state of its own for the page, not an error.
  const SpellingState state =
      state_.sidecar ? spelling_state_value(*state_.sidecar) : SpellingState::kUnavailable;
  return base::JsonValue(spelling_state_word(state));
}

Answer AppCommandBodies::dictation_paused() {
  return base::JsonValue(dictation_flags().shortcut_paused.load());
}

Answer AppCommandBodies::test_microphone() {
  // Starting the test needs its hook, so its absence is an error, whereas open_microphone_settings
  // simply does nothing without one.
  if (!state_.start_microphone_test) return unavailable();
  state_.start_microphone_test();
  return nothing();
}

Answer AppCommandBodies::open_microphone_settings() {
  if (state_.open_sound_settings) state_.open_sound_settings();
  return nothing();
}

Answer AppCommandBodies::open_accessibility_settings() {
  return nothing();
}

Answer AppCommandBodies::get_templates() {
  return templates_to_json(load_templates(*state_.app));
}

Answer AppCommandBodies::save_templates(std::vector<text::Template> templates) {
  auto stored = save_templates_file(*state_.app, templates);
  // A failed save returns before the reload, so the controller is not disturbed for data that was
  // not stored.
  if (!stored.ok()) return stored.error();
  send(cmd::Reload{});
  // The answer is built from what the save returned, not from the argument, so the page should
  // show this list in place of its own. save_dictionary works the same way.
  return templates_to_json(stored.value());
}

Answer AppCommandBodies::get_dictionary() {
  return user_entries_to_json(load_user_dictionary(*state_.app));
}

Answer AppCommandBodies::save_dictionary(std::vector<text::UserEntry> entries) {
  auto stored = save_user_dictionary(*state_.app, entries);
  if (!stored.ok()) return stored.error();
  send(cmd::Reload{});
  return user_entries_to_json(stored.value());
}

// Only converts text to entries; nothing is stored until the page passes them to save_dictionary.
Answer AppCommandBodies::parse_dictionary(const std::string& text) {
  return user_entries_to_json(text::user_dictionary_from_text(text));
}

Answer AppCommandBodies::dictionary_text(const std::vector<text::UserEntry>& entries) {
  return base::JsonValue(text::user_dictionary_to_text(entries));
}

Answer AppCommandBodies::last_dictation() {
  // A missing source and a source without text both give null, so the page cannot tell them apart.
  if (!state_.last_dictation) return nothing();
  auto text = state_.last_dictation();
  if (!text) return nothing();
  return base::JsonValue(std::move(*text));
}

Answer AppCommandBodies::arm_text(std::optional<std::string> text) {
  // Missing or blank text is sent on as an empty optional, so the controller hears about it too.
  send(cmd::ArmText{armed_text_value(text)});
  return nothing();
}

Answer AppCommandBodies::components_progress() {
  // An empty object keeps the answer's type the same for the page when there are no components to
  // report.
  if (!state_.app->components) return base::JsonValue(base::JsonObject{});
  return component_progress_json(*state_.app);
}

Answer AppCommandBodies::retry_components() {
  if (state_.app->components) state_.app->components->retry_now();
  return nothing();
}

Answer AppCommandBodies::start_recording(const std::string& path, bool speakers,
                                         std::optional<uint32_t> count, bool) {
  if (!state_.recordings) return unavailable();
  // An empty count is passed on as it is, leaving the recording service to deal with an unknown
  // number of speakers.
  return state_.recordings->begin_recording_job(path, speakers, count);
}

Answer AppCommandBodies::cancel_recording() {
  // Cancelling without a recording service succeeds, since there is nothing to stop.
  // cancel_summary follows the same rule.
  if (state_.recordings) state_.recordings->cancel_recording();
  return nothing();
}

Answer AppCommandBodies::recording_status() {
  if (!state_.recordings) return unavailable();
  return state_.recordings->recording_status_pair();
}

Answer AppCommandBodies::recording_text(const RenderRequest& request) {
  if (!state_.recordings) return unavailable();
  auto text = state_.recordings->get_recording_text(request);
  if (!text.ok()) return text.error();
  return base::JsonValue(std::move(text.value()));
}

Answer AppCommandBodies::save_recording(const std::string& path, const RenderRequest& request) {
  if (!state_.recordings) return unavailable();
  // The service returns a bare status, so from_status maps success to null and passes a failure on
  // with its own error.
  return from_status(state_.recordings->save_recording_text(path, request));
}

Answer AppCommandBodies::write_recording(const RenderRequest& request) {
  if (!state_.recordings) return unavailable();
  return from_status(state_.recordings->write_recording_to_document(request));
}

Answer AppCommandBodies::recording_speakers() {
  // Zero speakers stands for no service here, unlike the recording commands above that report it
  // as unavailable.
  if (!state_.recordings) return base::JsonValue(uint64_t{0});
  return base::JsonValue(state_.recordings->count_recording_speakers());
}

Answer AppCommandBodies::start_summary(const std::vector<std::string>& names) {
  if (!state_.recordings) return unavailable();
  return from_status(state_.recordings->start_summary_job(names));
}

Answer AppCommandBodies::cancel_summary() {
  if (state_.recordings) state_.recordings->cancel_summary_and_stop_server();
  return nothing();
}

Answer AppCommandBodies::cancel_long() {
  // An empty LongText is how the cancellation is expressed; there is no separate cancel command.
  send(cmd::LongText{std::nullopt});
  return nothing();
}

Answer AppCommandBodies::long_status() {
  auto status = current_long_status();
  // Null tells the page that no long dictation status exists.
  if (!status) return nothing();
  return dictation_event_json(*status);
}

Answer AppCommandBodies::update_state() {
  // Without an updater the page sees the ordinary up-to-date state, so it needs no special case.
  if (!state_.updates) return update_status_json(UpdateUpToDate{});
  return update_status_json(state_.updates->status());
}

Answer AppCommandBodies::install_update(std::stop_token stop) {
  if (!state_.updates) return unavailable();
  // The desktop:: qualifier is needed because this member function hides the free function of the
  // same name. The stop token is handed down so the installation can be told to end early.
  return from_status(desktop::install_update(*state_.updates, state_.install_hooks, stop));
}

Answer AppCommandBodies::voice_status(std::stop_token stop) {
  if (!state_.voice) return unavailable();
  // The voice service already returns a complete answer, so it goes through unchanged.
  return state_.voice->status(stop);
}

Answer AppCommandBodies::voice_withdraw(std::stop_token stop) {
  if (!state_.voice) return unavailable();
  return state_.voice->withdraw(stop);
}

}  // namespace talmora::desktop::commands
