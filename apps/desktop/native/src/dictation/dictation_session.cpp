/*
 * Runs one dictation from microphone to typed text. start_dictation_session opens the microphone,
 * announces listening and starts a thread, which records until release, gets the transcript from
 * the cloud, plans the edit, types it into the window anchored at the start and reports the end.
 * Text that could not be typed is kept as the last dictation. user_generation is compared several
 * times, so that a result is dropped once the account has changed. The typed tail and the last
 * dictation live in process-wide slots, each behind its own mutex, and carry over to later
 * sessions until reset_session_memory.
 */
#include "talmora/desktop/dictation/dictation_session.hpp"

#include <algorithm>
#include <cctype>

#include "talmora/base/secret.hpp"
#include "talmora/core/hotkey/input_activity.hpp"
#include "talmora/core/typist/typist.hpp"
#include "talmora/desktop/dictation/bubble.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_audio.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/dictation/dictation_flags.hpp"
#include "talmora/desktop/dictation/review_overlay.hpp"
#include "talmora/desktop/languagetool/languagetool.hpp"
#include "talmora/desktop/registro/registro_file.hpp"
#include "talmora/desktop/registro/session_log.hpp"
#include "talmora/desktop/settings/settings.hpp"
#include "talmora/desktop/settings/user_files.hpp"
#include "talmora/inject/locate/caret_location.hpp"
#include "talmora/inject/typing/typing_target.hpp"
#include "talmora/text/pipeline/finished_cut.hpp"
#include "talmora/text/terms/review_terms.hpp"
#include "utf8_text.hpp"

namespace talmora::desktop {

namespace {

// What the last typing left before the caret. tail is used only while both window and input_count
// still match; trusted is false when the field could not be read back or did not end in what was
// typed.
struct TypedTail {
  std::string tail;
  uint64_t window = 0;
  uint64_t input_count = 0;
  bool trusted = false;
};

std::mutex& tail_mutex() {
  static std::mutex m;
  return m;
}
std::optional<TypedTail>& typed_tail() {
  static std::optional<TypedTail> t;
  return t;
}
std::mutex& last_mutex() {
  static std::mutex m;
  return m;
}
std::optional<std::string>& last_dictation() {
  static std::optional<std::string> t;
  return t;
}

// The bytes are overwritten before clear, because clear only resets the length and leaves the old
// characters in the buffer.
void wipe_text(std::string& s) {
  base::wipe_memory(s.data(), s.size());
  s.clear();
}

void wipe_words(std::vector<std::string>& words) {
  for (auto& w : words) wipe_text(w);
  words.clear();
}

// Splits at runs of white space and yields no empty words: "  hola  mundo " gives "hola" and
// "mundo", and blank text gives an empty vector. The casts are needed because isspace is undefined
// for negative char values, which UTF-8 bytes above 127 can become.
std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// Everything a session thread is given.
struct SessionInputs {
  const App* app = nullptr;
  const DictationServices* services = nullptr;
  base::Receiver<AudioBlock> audio;
  text::Processor processor;
  std::optional<text::LanguageToolClient> languagetool;
  std::shared_ptr<const text::TermIndex> terms;
  std::shared_ptr<const nube::VoiceDetector> detector;
  std::shared_ptr<ReviewSlot> review_slot;
  std::optional<base::Secret> token;
  uint64_t generation = 0;
  std::shared_ptr<std::atomic<bool>> released;
  StopFlag bubble_stop;
};

// False once user_generation has moved on since the session started. It is asked again after the
// slow steps, because the change can come while the session thread is busy.
bool same_user(const SessionInputs& in) {
  return dictation_flags().user_generation.load() == in.generation;
}

// Last step of a session. With a bubble, its hide takes over the ending; without one, the busy
// flag is cleared here and the tray returns to ready, unless the shortcut is paused.
void finish_bubble(const SessionInputs& in) {
  auto& flags = dictation_flags();
  if (in.services->bubble) {
    in.services->bubble->hide(in.bubble_stop);
    return;
  }
  flags.dictation_busy.store(false);
  if (!flags.shortcut_paused.load()) in.services->set_tray(TrayState::kReady);
}

void run_dictation_session(SessionInputs in) {
  const App& app = *in.app;
  base::Clock& clock = *app.clock;
  const inject::Desktop& desktop = in.services->desktop;

  // The target and the text before the caret are taken before recording, so they describe the
  // place where dictation began. The target is checked again just before typing.
  auto target = inject::anchor_typing_target(desktop);
  auto before_caret = caret_context_for_session(desktop, target.anchor.window);

  SessionLog log;
  log.started = clock.now();
  auto record_start = clock.now();
  auto recorded = record_until_released(
      in.audio, app, log, {.released = in.released.get(), .detector = in.detector.get()});
  log.add_timing("grabación", clock.now() - record_start);
  const auto recording_end = clock.now();
  // Stays empty when recording failed. The session still runs on to Stopped, just without a
  // transcript.
  Recording recording;
  if (recorded.ok()) recording = std::move(recorded.value());

  // The device went away while the shortcut was held, or after the release the
  // capture never ended and was given up.
  if (!in.released->load() || recording.gave_up) {
    log.add_label("micrófono desconectado");
    emit_dictation_event(app, ev::MicrophoneLost{});
  }
  emit_dictation_event(app, ev::Transcribing{});

  // A reply longer than the audio could hold is cut where its finished text has a gap.
  const nube::CutChooser cut_between_finished_words =
      [&processor = in.processor](const std::vector<std::string_view>& words, std::size_t limit) {
        return text::finished_text_cut(processor, words, limit);
      };
  auto cloud_start = clock.now();
  std::optional<std::string> transcript;
  if (recorded.ok())
    transcript = transcribe_in_cloud(
        app, in.token, in.generation, recording.samples, log, in.detector.get(),
        recording.frames ? &*recording.frames : nullptr, cut_between_finished_words);
  log.add_timing("preparar y nube", clock.now() - cloud_start);
  // The audio is overwritten as soon as the transcript is in. size counts floats, hence the
  // multiplication to get bytes.
  base::wipe_memory(recording.samples.data(), recording.samples.size() * sizeof(float));
  recording.samples.clear();

  std::string typed;
  // At most one of typed and kept is filled: typed when the edit was applied, kept when it was
  // not.
  std::string kept;
  uint64_t typed_chars = 0;
  std::optional<inject::TypingEdit> edit;
  if (!same_user(in)) {
    log.add_label("cambió la cuenta");
    if (transcript) wipe_text(*transcript);
  } else if (transcript) {
    // The processor is moved away here. The cut chooser above holds a reference to it, so it must
    // not be called after this line.
    core::Typist typist(std::move(in.processor));
    typist = core::attach_languagetool(std::move(typist), std::move(in.languagetool));
    typist = core::caret_context(
        std::move(typist),
        before_caret ? std::optional<std::string_view>(*before_caret) : std::nullopt);
    // The words are copies, so the transcript can be wiped before planning starts and the words
    // right after it.
    auto words = split_words(*transcript);
    wipe_text(*transcript);
    auto plan_start = clock.now();
    edit = core::plan_typing(typist, words);
    wipe_words(words);
    log.add_timing("corrector", clock.now() - plan_start);
  }

  // Planning takes time, so the account is checked again; after a change the edit is neither typed
  // nor kept.
  if (edit && same_user(in)) {
    std::string copy = edit->text;
    if (!inject::target_still_focused(target)) {
      log.add_label("cambió el foco");
      log.detail = inject::describe_focus_change(target);
      kept = copy;
      keep_text_ready(app, copy);
    } else {
      auto outcome = inject::apply_typing_edit(target, *edit);
      if (outcome.ok()) {
        typed = copy;
        typed_chars = utf8_length(typed);
      } else if (*outcome.error == "elevated") {
        // Mend: the text is kept as the last dictation so that it is not lost.
        log.add_label("programa elevado");
        emit_dictation_event(app, ev::Elevated{});
        // Unlike the other failures, this one does not call keep_text_ready, so no FocusLost event
        // and no KeepText command follow the Elevated notice.
        kept = copy;
      } else {
        log.add_label("falló la escritura");
        log.detail = *outcome.error;
        kept = copy;
        keep_text_ready(app, copy);
      }
    }
    wipe_text(copy);
  }
  if (edit) wipe_text(edit->text);
  // Counted from the end of recording, so it spans the cloud call, the planning and the typing
  // together.
  log.add_timing("desde soltar hasta escribir", clock.now() - recording_end);

  if (in.bubble_stop) in.bubble_stop->store(true);
  append_session_log(std::move(log), app, typed_chars);

  // The bubble says "Transcribiendo…" until `stopped`: that goes out as soon as the text
  // is typed, before the slower reading of what now precedes the caret, which only the
  // next dictation needs.
  std::vector<text::TermFinding> findings;
  if (same_user(in)) {
    // When both are empty, as after a session without a transcript, this clears the previous
    // dictation too.
    set_last_dictation(typed.empty() ? std::string_view(kept) : std::string_view(typed));
    if (in.terms && !typed.empty()) findings = text::review_terms(*in.terms, typed);
  }
  emit_dictation_event(app, ev::Stopped{typed_chars, findings.size()});

  if (typed_chars > 0 && !findings.empty()) {
    if (in.services->review) {
      auto stop = in.services->review->show(typed, findings, typed_chars);
      // The slot is shared with whoever has to close the review later: the flag stored here is
      // what ReviewOverlay::hide takes.
      std::lock_guard lock(in.review_slot->mutex);
      in.review_slot->stop = std::move(stop);
    }
    // Set here as well as in show, so that it is armed even when there is no review overlay.
    core::escape_armed.store(true);
  }
  if (same_user(in)) {
    // The focus is asked for once more, since the field can be read back to check the typed text
    // only while the target is still in front.
    remember_typed_tail(desktop, target.anchor.window, typed, inject::target_still_focused(target));
  }
  wipe_text(typed);
  wipe_text(kept);
  finish_bubble(in);
}

}  // namespace

DictationConfig build_dictation_config(const App& app,
                                       std::shared_ptr<const text::Speller> speller) {
  auto settings = load_settings(app);
  auto entries = load_user_dictionary(app);
  auto templates = load_templates(app);
  const bool is_law = settings.specialty == Specialty::kLaw;
  return DictationConfig{text::build_processor(entries, templates, is_law, std::move(speller)),
                         !is_law};
}

// Returns nullopt when the microphone does not open. The flags and the tray are changed only after
// that point, so a failed start leaves them alone here. The session thread keeps app and services
// as pointers, so both must outlive it.
std::optional<StartedSession> start_dictation_session(
    const App& app, const DictationServices& services, CaptureWorker& worker,
    const DictationConfig& config, std::shared_ptr<const text::TermIndex> terms,
    std::shared_ptr<const nube::VoiceDetector> detector, std::shared_ptr<ReviewSlot> review_slot) {
  auto opened = open_microphone(worker.requests(), *app.clock);
  if (!opened.ok()) {
    emit_dictation_event(app, ev::MicrophoneFailed{opened.error().message});
    log_library_failure(app, "micrófono", opened.error().message, opened.error().detail);
    show_main_window(app);
    return std::nullopt;
  }
  auto& flags = dictation_flags();
  SessionInputs in;
  in.app = &app;
  in.services = &services;
  in.audio = std::move(opened.value().blocks);
  if (services.bubble) in.bubble_stop = services.bubble->follow_caret();
  services.set_tray(TrayState::kListening);
  // Cleared before the thread starts, so that a notice left from an earlier session does not count
  // for this one, while one raised by the new session is kept.
  flags.notice_shown.store(false);
  emit_dictation_event(app, ev::Listening{opened.value().device_name});
  flags.dictation_busy.store(true);
  in.processor = config.processor;
  if (services.sidecar) in.languagetool = published_languagetool_client(*services.sidecar);
  in.terms = std::move(terms);
  in.detector = std::move(detector);
  in.review_slot = std::move(review_slot);
  in.token = services.access_token();
  in.generation = flags.user_generation.load();

  StartedSession started;
  // Only blocks was moved out of opened, so requests and device_name can still be read.
  started.capture.stop_control = opened.value().requests;
  started.capture.device_name = opened.value().device_name;
  // The returned capture and the thread share this flag: it is set on one side and read on the
  // other. It has to be assigned before in is moved into the lambda.
  in.released = started.capture.released;
  started.thread =
      std::jthread([in = std::move(in)]() mutable { run_dictation_session(std::move(in)); });
  return started;
}

// Offers text that was not typed: FocusLost goes out first, then the controller gets a copy of its
// own, so the caller may wipe the original. Leading white space is cut, so " hola" is kept as
// "hola". Without a controller only the event is sent.
void keep_text_ready(const App& app, std::string_view text) {
  dictation_flags().notice_shown.store(true);
  emit_dictation_event(app, ev::FocusLost{});
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  if (app.controller) {
    send_controller_command(*app.controller, cmd::KeepText{std::string(text.substr(start))});
  }
}

// Blank text counts as none and empties the slot instead of storing spaces. The earlier text is
// wiped before it is replaced.
void set_last_dictation(std::string_view text) {
  std::lock_guard lock(last_mutex());
  auto& last = last_dictation();
  if (last) wipe_text(*last);
  if (trim(text).empty()) {
    last.reset();
  } else {
    last = std::string(text);
  }
}

std::optional<std::string> last_dictation_text() {
  std::lock_guard lock(last_mutex());
  return last_dictation();
}

// Stores the end of what was typed as fallback context for the next session in the same window. If
// nothing was typed, the previous record stays. If the focus has moved, the field is not read and
// the record counts as trusted.
void remember_typed_tail(const inject::Desktop& desktop, uint64_t window, std::string_view typed,
                         bool still_focused) {
  if (typed.empty()) return;
  std::string tail = last_chars(typed, 4);
  bool trusted = true;
  if (still_focused) {
    auto reading = inject::text_before_caret(desktop, 8);
    if (!reading) {
      trusted = false;
    } else {
      // Case and trailing spaces are ignored. After typing "The cat. " the wanted end is "cat.";
      // the eight characters read back are "he cat. ", which become "he cat." and match. Reading
      // eight rather than four leaves room for the spaces that are trimmed off.
      trusted = ends_with(lower(trim_end(*reading)), last_chars(lower(trim_end(typed)), 4));
    }
  }
  std::lock_guard lock(tail_mutex());
  // The input count is stored with the tail so that the next session can tell whether there was
  // input in between, which may have moved the caret.
  typed_tail() = TypedTail{std::move(tail), window, core::input_activity_count.load(), trusted};
}

// Picks the text before the caret for a new session: the field's own text where it can be used,
// else the remembered tail, else nothing. An untrusted record for this window means the field is
// not read at all.
std::optional<std::string> caret_context_for_session(const inject::Desktop& desktop,
                                                     uint64_t window) {
  std::optional<std::string> fallback;
  bool applies = false;
  bool trusted = true;
  {
    std::lock_guard lock(tail_mutex());
    const auto& record = typed_tail();
    if (record && record->window == window) {
      applies = true;
      trusted = record->trusted;
      // The tail is valid only if no input was counted since it was stored; otherwise fallback
      // stays empty.
      if (record->input_count == core::input_activity_count.load()) fallback = record->tail;
    }
  }
  if (applies && !trusted) return fallback;
  auto reading = inject::text_before_caret(desktop, 4);
  // These bytes are U+FFFC, the object replacement character, which marks an embedded object
  // rather than text, so a reading that contains it is passed over. An empty reading is returned
  // as it is and not replaced by the tail.
  if (reading && reading->find("\xEF\xBF\xBC") == std::string::npos) return reading;
  return fallback;
}

// Drops what would otherwise carry over into the next session. The two mutexes are taken one after
// the other and not nested, so no lock order has to be kept.
void reset_session_memory() {
  {
    std::lock_guard lock(tail_mutex());
    typed_tail().reset();
  }
  std::lock_guard lock(last_mutex());
  last_dictation().reset();
}

}  // namespace talmora::desktop
