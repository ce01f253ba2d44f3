/*
 * Runs dictation from a single command loop. Hotkey events are forwarded into the same command
 * channel as the other requests, so the loop's own state changes on one thread and needs no lock.
 * A key press either types a waiting text or starts a recording session, and the release ends the
 * capture. Sessions and writers run on threads of their own and share only flags, slots and other
 * shared objects with the loop, which joins them later. Setup must succeed for both the voice
 * detector and the hotkey listener before any command is handled.
 */
#include "talmora/desktop/dictation/dictation_controller.hpp"

#include <list>

#include "talmora/base/secret.hpp"
#include "talmora/core/hotkey/input_activity.hpp"
#include "talmora/desktop/dictation/armed_texts.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/dictation/dictation_flags.hpp"
#include "talmora/desktop/dictation/dictation_session.hpp"
#include "talmora/desktop/dictation/review_overlay.hpp"
#include "talmora/desktop/registro/session_log.hpp"

namespace talmora::desktop {

namespace {

// A session or writer thread with the mark it sets when its body has returned.
struct Worker {
  // Null for a session, which is how reap tells the two kinds apart.
  std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread;
};

class ControllerLoop {
 public:
  ControllerLoop(const App& app, const DictationServices& services, CaptureWorker worker,
                 std::shared_ptr<const text::Speller> speller, DictationConfig config,
                 std::shared_ptr<const text::TermIndex> terms,
                 std::shared_ptr<const nube::VoiceDetector> detector)
      : app_(app),
        services_(services),
        speller_(std::move(speller)),
        worker_(std::move(worker)),
        config_(std::move(config)),
        terms_(std::move(terms)),
        detector_(std::move(detector)) {}

  ~ControllerLoop() {
    // The capture is stopped before the threads are joined: that ends the block channel, so a
    // session isn't left waiting for sound from a running microphone. Writers use this object's
    // references, so they too must be joined before its fields go.
    if (capture_) stop_capture(capture_->stop_control, *app_.clock);
    capture_.reset();
    workers_.clear();  // joins sessions and writers
    wipe_armed();
  }

  // Finished threads are collected only when a command arrives. The long-text lock is released
  // before the handler runs, since handlers pass the same state on to other functions.
  void handle(ControllerCommand command) {
    reap();
    bool long_armed = false;
    {
      std::lock_guard lock(long_text_->mutex);
      long_armed = long_text_->pieces.has_value();
    }
    std::visit([&](auto& c) { on(c, long_armed); }, command);
  }

 private:
  void on(cmd::Hotkey& c, bool long_armed) {
    switch (c.event) {
      case HotkeyEvent::kPressed:
        pressed(long_armed);
        break;
      case HotkeyEvent::kReleased:
        release_capture();
        break;
      case HotkeyEvent::kCancel:
        clear_review_overlay();
        break;
    }
  }

  // The order of the checks decides what a press means. A running long-text writer or a pause
  // swallows it; a waiting text comes next, the long one before the single one; only then can a
  // recording start. A press while a capture is already running does nothing.
  void pressed(bool long_armed) {
    auto& flags = dictation_flags();
    if (writer_running_->load()) return;
    if (paused_) return;
    // An armed text waits while the previous dictation is still being transcribed:
    // typing it now would mix it into that dictation's text.
    if ((long_armed || armed_) && !capture_ && flags.dictation_busy.load()) {
      emit_dictation_event(app_, ev::Busy{});
      return;
    }
    if (long_armed && !capture_) {
      // Set before the thread starts, so a press handled right after this one already finds the
      // writer running.
      writer_running_->store(true);
      start_worker([this, state = long_text_, running = writer_running_] {
        write_long_text(app_, services_, *state, *running);
      });
      return;
    }
    if (!capture_ && armed_) {
      // Taken out of armed_ first, so one armed text is typed by one press only.
      std::string text = std::move(*armed_);
      armed_.reset();
      start_worker([this, text = std::move(text), constancia = constancia_]() mutable {
        write_armed_text(app_, services_, std::move(text), constancia);
      });
      return;
    }
    if (capture_) return;
    if (flags.dictation_busy.load()) {
      emit_dictation_event(app_, ev::Busy{});
      return;
    }
    clear_review_overlay();
    auto started =
        start_dictation_session(app_, services_, worker_, config_,
                                config_.term_review ? terms_ : nullptr, detector_, review_slot_);
    if (started) {
      capture_ = std::move(started->capture);
      Worker w;
      w.thread = std::move(started->thread);
      w.done.reset();  // a session is joined when the next one is reaped or at the end
      workers_.push_back(std::move(w));
    } else {
      capture_.reset();
    }
    flags.capture_running.store(capture_.has_value());
  }

  // Ends a running capture on pausing and resuming alike; with no capture that step does nothing.
  void on(cmd::SetPaused& c, bool) {
    dictation_flags().shortcut_paused.store(c.paused);
    paused_ = c.paused;
    release_capture();
    services_.set_tray(c.paused ? TrayState::kPaused : TrayState::kReady);
    emit_dictation_event(app_, ev::Paused{c.paused});
  }

  // Only the configuration is rebuilt; the term index and the detector stay as they were at start.
  void on(cmd::Reload&, bool) { config_ = build_dictation_config(app_, speller_); }

  void on(cmd::ArmText& c, bool) {
    if (c.text) {
      wipe_armed();
      emit_dictation_event(app_, ev::TextArmed{true, true});
      armed_ = std::move(*c.text);
      constancia_ = true;
    } else if (armed_ && constancia_) {
      // Withdraws only a text that came through ArmText. One left by KeepText has constancia_
      // false and stays armed.
      wipe_armed();
      emit_dictation_event(app_, ev::TextArmed{false, true});
    }
  }

  void on(cmd::KeepText& c, bool) {
    wipe_armed();
    emit_dictation_event(app_, ev::TextArmed{true, false});
    armed_ = std::move(c.text);
    constancia_ = false;
  }

  void on(cmd::LongText& c, bool) {
    // A new text can't replace the one being written, but a command without paragraphs still goes
    // through.
    if (c.paragraphs && writer_running_->load()) return;
    arm_long_text(app_, *long_text_, c.paragraphs);
  }

  // Waits kCaptureTail with the microphone still on, so the end of the last word is recorded. The
  // wait is on the command thread, so later commands queue up meanwhile. The released flag is set
  // before the stop request, so a reader polling it can give up even if the stop isn't
  // acknowledged.
  void release_capture() {
    if (!capture_) return;
    CaptureHandle capture = std::move(*capture_);
    capture_.reset();
    app_.clock->sleep_for(kCaptureTail);
    capture.released->store(true);
    stop_capture(capture.stop_control, *app_.clock);
    dictation_flags().capture_running.store(false);
  }

  void clear_review_overlay() {
    std::shared_ptr<std::atomic<bool>> stop;
    {
      std::lock_guard lock(review_slot_->mutex);
      stop = std::move(review_slot_->stop);
      review_slot_->stop.reset();
    }
    // Called after the slot's mutex is released, so hiding the overlay doesn't hold up others that
    // use the slot.
    if (stop && services_.review) services_.review->hide(stop);
    core::escape_armed.store(false);
  }

  template <class F>
  void start_worker(F body) {
    Worker w;
    w.thread = std::jthread([body = std::move(body), done = w.done]() mutable {
      body();
      done->store(true);
    });
    workers_.push_back(std::move(w));
  }

  // Joins the writers that have ended, and the sessions once none is busy.
  void reap() {
    const bool busy = dictation_flags().dictation_busy.load();
    workers_.remove_if([&](Worker& w) {
      if (w.done) return w.done->load();
      return !busy && !capture_;
    });
  }

  void wipe_armed() {
    if (armed_) base::wipe_memory(armed_->data(), armed_->size());
    armed_.reset();
  }

  const App& app_;
  const DictationServices& services_;
  std::shared_ptr<const text::Speller> speller_;
  CaptureWorker worker_;
  DictationConfig config_;
  std::shared_ptr<const text::TermIndex> terms_;
  std::shared_ptr<const nube::VoiceDetector> detector_;
  std::shared_ptr<ReviewSlot> review_slot_ = std::make_shared<ReviewSlot>();
  std::shared_ptr<LongTextState> long_text_ = std::make_shared<LongTextState>();
  std::shared_ptr<std::atomic<bool>> writer_running_ = std::make_shared<std::atomic<bool>>(false);
  std::optional<std::string> armed_;
  bool constancia_ = false;
  bool paused_ = false;
  std::optional<CaptureHandle> capture_;
  std::list<Worker> workers_;  // last: joined first
};

// Passes the listener's events to the controller until either side ends.
void forward_hotkey_events(base::Receiver<HotkeyEvent>& events, const App& app) {
  while (auto event = events.recv()) {
    if (!app.controller) break;
    send_controller_command(*app.controller, cmd::Hotkey{*event});
  }
}

}  // namespace

void run_dictation_controller(const App& app, const DictationServices& services,
                              base::Receiver<ControllerCommand> commands) {
  const auto started = app.clock->now();
  auto speller = services.make_speller();
  // Started before the detector is requested, so the worker can try to open the microphone while
  // the rest loads.
  auto worker = spawn_capture_worker(*services.audio);
  auto config = build_dictation_config(app, speller);
  auto terms = std::make_shared<const text::TermIndex>(services.make_term_index());
  auto detector = services.voice_detector();
  if (!detector.ok()) {
    set_engine_status(app, ev::EngineFailed{detector.error().message});
    services.set_tray(TrayState::kUnavailable);
    return;
  }

  auto listener =
      core::start_hotkey_listener(core::HotkeyChord{}, services.keyboard_hook, *app.clock);
  if (!listener.ok()) {
    set_engine_status(app, ev::EngineFailed{"hotkey: " + listener.error().message});
    services.set_tray(TrayState::kUnavailable);
    return;
  }
  core::HotkeyListener hotkeys = std::move(listener.value());
  // Owns the receiving end of the listener's events, while the listener itself stays here to be
  // stopped at the end.
  std::jthread forwarder([&app, events = std::move(hotkeys.events())]() mutable {
    forward_hotkey_events(events, app);
  });

  set_engine_status(app, ev::EngineReady{kEngineName, whole_ms(app.clock->now() - started)});
  services.set_tray(TrayState::kReady);

  {
    // Scoped so that its destructor joins the sessions and writers before the listener is stopped.
    // The loop runs until the command channel ends.
    ControllerLoop loop(app, services, std::move(worker), std::move(speller), std::move(config),
                        std::move(terms), std::move(detector.value()));
    while (auto command = commands.recv()) loop.handle(std::move(*command));
  }
  // Stopping the listener ends its event channel and so the forwarder.
  { core::HotkeyListener stopping = std::move(hotkeys); }
  forwarder.join();
}

std::jthread spawn_dictation_controller(const App& app, const DictationServices& services,
                                        base::Receiver<ControllerCommand> commands) {
  // The app and the services are held by reference and must outlive the returned thread.
  return std::jthread([&app, &services, commands = std::move(commands)]() mutable {
    run_dictation_controller(app, services, std::move(commands));
  });
}

}  // namespace talmora::desktop
