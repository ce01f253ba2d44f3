#pragma once
// One dictation, from the press that opens the microphone to the hidden bubble: the
// session anchors the application that will receive the text, notes what stands before
// the caret, records until the controller stops the capture, has the audio transcribed,
// turns the transcript into the finished text and types it, then writes its line in
// registro.txt, keeps the last dictation, reviews the clinical terms and sends
// `stopped`. A text that cannot be typed stays ready for the next press.
//
// start_dictation_session runs on the controller thread; the session itself on a
// thread of its own that the controller joins.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/capture_worker.hpp"
#include "talmora/desktop/dictation/dictation_services.hpp"
#include "talmora/nube/vad/voice_detector.hpp"
#include "talmora/text/pipeline/processor.hpp"

namespace talmora::desktop {

// The processor built from the current user's files, and whether clinical terms are
// reviewed (the specialty is medicine).
struct DictationConfig {
  text::Processor processor;
  bool term_review = true;
};

DictationConfig build_dictation_config(const App& app,
                                       std::shared_ptr<const text::Speller> speller);

// The stop flag of the review overlay now on screen, if any.
struct ReviewSlot {
  std::mutex mutex;
  std::shared_ptr<std::atomic<bool>> stop;
};

// What the controller keeps of the capture that is recording.
struct CaptureHandle {
  CaptureRequests stop_control;
  std::string device_name;
  std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
};

// A started session: its capture and its thread (joined by the controller).
struct StartedSession {
  CaptureHandle capture;
  std::jthread thread;
};

// Opens the microphone and starts the session thread; none when the microphone failed
// (microphoneFailed was sent and the main window brought forward). `detector` finds the
// speech (fed while recording); null: the shipped one, after the recording.
std::optional<StartedSession> start_dictation_session(
    const App& app, const DictationServices& services, CaptureWorker& worker,
    const DictationConfig& config, std::shared_ptr<const text::TermIndex> terms,
    std::shared_ptr<const nube::VoiceDetector> detector, std::shared_ptr<ReviewSlot> review_slot);

// Sends focusLost and hands the text (without its leading white space) to the
// controller as the text to type at the next press.
void keep_text_ready(const App& app, std::string_view text);

// The last dictation, memory only. A blank text clears it.
void set_last_dictation(std::string_view text);
std::optional<std::string> last_dictation_text();

// What precedes the caret in the window for a new dictation: the field's own text, or
// the tail of the last typing into that window when the field cannot be read and the
// user has touched nothing since.
std::optional<std::string> caret_context_for_session(const inject::Desktop& desktop,
                                                     uint64_t window);
void remember_typed_tail(const inject::Desktop& desktop, uint64_t window, std::string_view typed,
                         bool still_focused);
// Forgets the typed tail and the last dictation (tests).
void reset_session_memory();

}  // namespace talmora::desktop
