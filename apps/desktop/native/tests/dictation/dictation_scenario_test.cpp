// The dictation controller end to end over the sim desktop, the sim microphone, the
// service stand-in and a manual clock: what each press of the shortcut leads to, the
// events in order, the text that reaches the field and the line in registro.txt.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <thread>

#include "../settings/temp_app.hpp"
#include "dictation_fixture.hpp"
#include "forwarding_audio_host.hpp"
#include "stepping_clock.hpp"
#include "support/level_detector.hpp"
#include "talmora/core/hotkey/input_activity.hpp"
#include "talmora/desktop/dictation/armed_texts.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_audio.hpp"
#include "talmora/desktop/dictation/dictation_controller.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/dictation/dictation_host.hpp"
#include "talmora/desktop/dictation/dictation_session.hpp"
#include "talmora/desktop/registro/session_log.hpp"
#include "talmora/desktop/settings/settings.hpp"
#include "talmora/platform/sim/sim_audio_host.hpp"
#include "talmora/platform/sim/sim_desktop.hpp"
#include "talmora/platform/sim/sim_keyboard_hook.hpp"
#include "talmora/platform/sim/sim_shell.hpp"
#include "talmora/tools/service_standin.hpp"

namespace talmora::desktop {
namespace {

using namespace std::chrono_literals;
using platform::Elevation;
using platform::sim::SimWindow;
using Reply = tools::ServiceStandin::TranscriptionReply;
using Events = std::vector<std::string>;

// Ids of the sim windows that SetUp adds. Zero is not among them, so focusing 0 leaves no window
// in front, which the long-text test uses to make the keys be refused.
constexpr uint64_t kEditor = 1;
constexpr uint64_t kBrowser = 2;
constexpr uint64_t kOwnWindow = 3;
constexpr uint64_t kRootTool = 4;

// Built at the first call and shared by all later tests in the process. The pointee is const
// because several controllers, one after another, get the same object.
std::shared_ptr<const text::Speller> shared_speller() {
  static auto speller = text::build_speller();
  return speller;
}
const text::TermIndex& shared_terms() {
  static auto index = text::build_term_index();
  return index;
}

// One second that the level detector takes as speech.
std::vector<float> speech() {
  // The sim microphone runs at 16000 samples per second in one channel, so 16000 values are one
  // second.
  return std::vector<float>(16000, 0.6f);
}
std::vector<float> silence() {
  return std::vector<float>(16000, 0.0f);
}

// Three stretches of 100 s of speech with a short pause between them: three pieces.
std::vector<float> three_pieces() {
  // Each pause is 3200 zeros, or 0.2 s, and comes before the second and third stretches only. The
  // whole is 3 × 1,600,000 + 2 × 3200 = 4,806,400 samples, a little over 300 s.
  std::vector<float> out;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) out.insert(out.end(), 3200, 0.0f);
    out.insert(out.end(), 100 * 16000, 0.6f);
  }
  return out;
}

// The sim microphone, whose streams can be made to hang in pause() (a driver that
// never answers) until let go.
class HangingAudioHost final : public test_support::ForwardingAudioHost {
 public:
  using ForwardingAudioHost::ForwardingAudioHost;

  // Takes effect at the next pause(): streams go on playing and delivering samples until someone
  // tries to pause them.
  void hang() {
    std::lock_guard lock(mutex_);
    hanging_ = true;
  }
  // Wakes every pause() that is waiting. When nothing hangs it has no effect, so TearDown can call
  // it after any test.
  void let_go() {
    std::lock_guard lock(mutex_);
    hanging_ = false;
    changed_.notify_all();
  }
  // Waits (real time, at most 5 s) until a pause() hangs.
  bool wait_hung() {
    // Returns false after 5 s without a hung pause(), so callers must check the result before they
    // move the clock.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return hung_ > 0; });
  }

  base::Result<std::unique_ptr<platform::InputStream>> build_input_stream(
      const platform::AudioDevice& device, const platform::InputConfig& config,
      platform::SampleCallback on_samples, platform::StreamErrorCallback on_error) override {
    // The callbacks go straight to the inner host and only the stream is wrapped. That is why
    // samples pushed into the fixture's sim host still arrive while pause() is under this class's
    // control.
    auto built =
        inner_.build_input_stream(device, config, std::move(on_samples), std::move(on_error));
    if (!built.ok()) return built.error();
    return std::unique_ptr<platform::InputStream>(
        std::make_unique<Stream>(*this, std::move(built.value())));
  }

 private:
  class Stream final : public platform::InputStream {
   public:
    // Keeps a plain reference to the host, whose mutex and counter pause() uses, so the host must
    // outlive its streams.
    Stream(HangingAudioHost& host, std::unique_ptr<platform::InputStream> inner)
        : host_(host), inner_(std::move(inner)) {}
    base::Status play() override { return inner_->play(); }
    // The counter goes up before the wait, and the wait gives up the mutex, so wait_hung() can see
    // it. When nothing hangs, the wait returns at once without releasing the mutex, so an ordinary
    // pause() is never taken for a hung one.
    base::Status pause() override {
      std::unique_lock lock(host_.mutex_);
      ++host_.hung_;
      host_.changed_.notify_all();
      host_.changed_.wait(lock, [this] { return !host_.hanging_; });
      --host_.hung_;
      return inner_->pause();
    }

   private:
    HangingAudioHost& host_;
    std::unique_ptr<platform::InputStream> inner_;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  bool hanging_ = false;
  int hung_ = 0;
};

// Holds a whole dictation set-up: SetUp wires the sims into App and services, start() runs the
// controller on its own thread, and the tests then send commands, push audio and move the manual
// clock. Two kinds of time are in play: the controller's waits follow clock_, while the wait
// helpers here poll in real time. Helpers and members are public because the rows' free functions
// and lambdas drive the fixture from outside.
class DictationScenario : public test_support::TempAppTest {
 public:
  App& app() { return app_; }

 protected:
  void SetUp() override {
    TempAppTest::SetUp();
    test_support::reset_dictation_flags();
    reset_session_memory();
    std::filesystem::create_directories(data_);
    app_.events = &recorder_;
    app_.clock = &clock_;
    app_.service_api_base = service_.api_base();
    app_.shell = &shell_;
    app_.controller = &controller_;
    app_.engine_status = &engine_status_;
    platform::WindowOptions main;
    main.label = "main";
    ASSERT_TRUE(shell_.create_window(main).ok());

    // One channel at 16000 Hz in 32-bit floats, the format that speech() and the other sample
    // makers assume.
    audio_.add_device({"mic", "Micrófono de prueba"}, {1, 16000, platform::SampleFormat::kF32});
    audio_.set_default("mic");
    desktop_.add_window(SimWindow{kEditor, 100, "gedit", Elevation::kNo, {0, 0, 400, 300}});
    desktop_.add_window(SimWindow{kBrowser, 200, "firefox", Elevation::kNo, {0, 0, 400, 300}});
    // The process name equals own_executable below, which is how a press in front of this window
    // is recognised as one on our own window.
    desktop_.add_window(SimWindow{kOwnWindow, 300, "norquill", Elevation::kNo, {0, 0, 400, 300}});
    // The one window marked as elevated; the row that dictates into it expects no typing.
    desktop_.add_window(SimWindow{kRootTool, 400, "synaptic", Elevation::kYes, {0, 0, 400, 300}});
    desktop_.focus(kEditor);

    services_.desktop = inject::Desktop{&desktop_, &desktop_, &keys_, &clock_};
    // The controller opens its streams through the wrapper, while tests push samples and unplug
    // devices on audio_ beneath it.
    services_.audio = &hanging_audio_;
    services_.keyboard_hook =
        [this](platform::KeyboardHookSink& sink, platform::KeyboardHookOptions options,
               base::Clock& clock) -> base::Result<std::unique_ptr<platform::KeyboardHook>> {
      // Read when the controller asks for the hook, not here, so a test can set the error after
      // SetUp and before the controller starts.
      if (hook_error_) return base::error(*hook_error_);
      return std::unique_ptr<platform::KeyboardHook>(
          std::make_unique<platform::sim::SimKeyboardHook>(sink, options, clock));
    };
    services_.make_speller = [] { return shared_speller(); };
    // The lambda returns by value, so each call hands out a copy of the shared index.
    services_.make_term_index = [] { return shared_terms(); };
    services_.voice_detector =
        [this]() -> base::Result<std::shared_ptr<const nube::VoiceDetector>> {
      if (detector_error_) return base::error(*detector_error_);
      // The detector is a member of the fixture, so the shared_ptr gets a deleter that does
      // nothing. The fixture must therefore outlive the controller's thread, which TearDown joins.
      return std::shared_ptr<const nube::VoiceDetector>(&detector_, [](auto*) {});
    };
    services_.access_token = [] { return base::Secret(std::string("token-de-prueba")); };
    services_.own_executable = "norquill";
    services_.set_tray = [this](TrayState s) {
      // The controller calls this from its own thread, so tray_ is locked here and must be locked
      // by a test that reads it while that thread runs.
      std::lock_guard lock(tray_mutex_);
      tray_.push_back(s);
    };
  }

  void TearDown() override {
    // The order matters: a stream still hung in pause() could keep the controller from finishing,
    // so it is let go first. Closing the controller then lets its thread end, and the join comes
    // before the temporary app and the members are torn down.
    hanging_audio_.let_go();
    controller_.close();
    // Tests that never call start() have no thread to join.
    if (thread_.joinable()) thread_.join();
    TempAppTest::TearDown();
  }

 public:
  void start() {
    // Moves the receiver out, so start() can be called once per fixture. A test that needs another
    // controller has to make its own channel.
    thread_ = spawn_dictation_controller(app_, services_, std::move(receiver_));
    wait_for("engineReady");
  }
  void send(ControllerCommand command) { send_controller_command(controller_, std::move(command)); }

  // Waits (in real time) until the n-th event of this kind has been sent.
  void wait_for(std::string_view kind, size_t n = 1) {
    // Gives up after 2000 rounds of 5 ms, about 10 s. FAIL leaves only this helper, so the calling
    // test goes on and may report further failures that follow from the first.
    for (int i = 0; i < 2000; ++i) {
      if (count(kind) >= n) return;
      std::this_thread::sleep_for(5ms);
    }
    FAIL() << "no " << kind << " event; events: " << ::testing::PrintToString(events());
  }

  // Lets the controller sleep through the 400 ms tail after a release.
  void release() {
    send(cmd::Hotkey{HotkeyEvent::kReleased});
    // Two threads must be asleep on the clock first: the controller in its tail and the session
    // waiting for audio. If the clock moved earlier, a sleeper could count its time from the new
    // moment and nothing would wake it.
    ASSERT_TRUE(clock_.wait_for_waiters(2));
    clock_.advance(kCaptureTail);
  }

  // Press, then the audio once the controller listens.
  void press_and_say(const std::vector<float>& samples) {
    // Counted before the press, so that a second dictation in the same test waits for its own
    // event and is not satisfied by the earlier one.
    const size_t listenings = count("listening");
    send(cmd::Hotkey{HotkeyEvent::kPressed});
    wait_for("listening", listenings + 1);
    // Comes after the listening event because samples pushed before the stream runs would have no
    // one to receive them.
    audio_.push_f32("mic", samples);
  }

  // Press, the audio, release; then waits for the session's end.
  void dictate(const std::vector<float>& samples) {
    const size_t stops = count("stopped");
    press_and_say(samples);
    release();
    wait_for("stopped", stops + 1);
    // The stopped event does not yet mean that the busy flag is down, and a press sent in between
    // could be answered with busy.
    wait_idle();
  }

  // Queues the answer "paciente estable", which the service holds back until the
  // returned promise is kept.
  std::promise<void> hold_reply() {
    std::promise<void> answered;
    Reply reply = Reply::text("paciente estable");
    // The answer is copied into the service's queue, so its callback must be copyable: a
    // shared_future is, a plain future is not. If a test returns early, destroying the promise
    // also makes the future ready, so the service does not stay blocked.
    reply.before_reply = [go = answered.get_future().share()] { go.wait(); };
    service_.push_transcription_reply(reply);
    return answered;
  }

  // Moves the manual clock on in small steps until the n-th event of this kind.
  void advance_until(std::string_view kind, size_t n = 1) {
    // Up to 2000 steps of 50 ms, or 100 s on the manual clock. Small steps let a thread that
    // starts a new wait after waking be woken again, which one big jump would not do; the real 1
    // ms sleep gives it time to run.
    for (int i = 0; i < 2000 && count(kind) < n; ++i) {
      clock_.advance(50ms);
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(count(kind), n) << "no " << kind << " event";
  }

  void wait_idle() {
    // Gives up silently after about 10 s; tests that depend on the flag being down check it
    // themselves afterwards.
    for (int i = 0; i < 2000 && dictation_flags().dictation_busy.load(); ++i)
      std::this_thread::sleep_for(5ms);
  }

  size_t count(std::string_view kind) const {
    return test_support::count_kind(recorder_.events(), kind);
  }

  // The events since engineReady, without the levels.
  Events events() const {
    Events out;
    for (auto& e : recorder_.events_without_levels()) {
      // The prefix has no closing quote on purpose: it matches engineReady, engineFailed and the
      // other engine kinds alike.
      if (!e.starts_with("{\"kind\":\"engine")) out.push_back(e);
    }
    return out;
  }

  // A log that cannot be read counts as empty, so a search for a label in it fails like any other
  // missing label.
  std::string registro() const { return get(data_ / kSessionLogFileName).value_or(""); }

 public:
  test_support::DictationEventRecorder recorder_;
  base::ManualClock clock_;
  tools::ServiceStandin service_;
  platform::sim::SimShell shell_{{}};
  platform::sim::SimAudioHost audio_;
  // Refers to audio_, which must therefore be declared first.
  HangingAudioHost hanging_audio_{audio_};
  platform::sim::SimDesktop desktop_;
  platform::sim::SimKeyInjector keys_{desktop_};
  nube::testing::LevelDetector detector_;
  EngineStatus engine_status_;
  std::pair<base::Sender<ControllerCommand>, base::Receiver<ControllerCommand>> channel_ =
      base::make_channel<ControllerCommand>();
  // Both ends are moved out of channel_, so it has to be declared before controller_ and
  // receiver_, and must not be used after them.
  Controller controller_{std::move(channel_.first)};
  base::Receiver<ControllerCommand> receiver_ = std::move(channel_.second);
  DictationServices services_;
  std::optional<std::string> hook_error_;
  std::optional<std::string> detector_error_;
  std::mutex tray_mutex_;
  std::vector<TrayState> tray_;
  // Declared last and so destroyed first: a jthread joins in its destructor, before the members
  // that the controller uses go away.
  std::jthread thread_;
};

// Each row: what the service answers and what happens meanwhile, then the events after
// listening, the field's text, the last dictation and the label in registro.txt.
struct DictationRow {
  // Becomes the last part of the test's name, so it must be unique in the table and contain only
  // letters, digits and underscores.
  const char* name;
  std::vector<float> (*audio)();
  int status;  // the service's answer; 200 with the text "paciente estable"
  // Runs while the service answers (the focus moves, the user changes...).
  std::function<void(DictationScenario&)> meanwhile;
  uint64_t window;  // in front at the press
  Events after_listening;
  // Expected in the window that was in front at the press, even when the focus moves elsewhere
  // later.
  std::string field;
  // Empty when no dictation may be kept. It can hold the whole text although little or nothing was
  // typed, as in the rows where the focus is lost.
  std::optional<std::string> last;
  std::string label;
  std::vector<Reply> replies = {};  // when given, the answers instead of `status`
  std::function<void(DictationScenario&)> before_start = nullptr;
};

class DictationRows : public DictationScenario,
                      public ::testing::WithParamInterface<DictationRow> {};

TEST_P(DictationRows, OneDictation) {
  const auto& row = GetParam();
  // Runs before the controller exists, so settings saved here are in place when it starts.
  if (row.before_start) row.before_start(*this);
  start();
  desktop_.focus(row.window);
  std::vector<Reply> replies = row.replies;
  // A row gives either a status, which makes a single answer, or its own list of answers, in which
  // case the status is not used.
  if (replies.empty())
    replies.push_back(row.status == 200 ? Reply::text("paciente estable")
                                        : Reply::status_only(row.status));
  // Attached to the first answer alone, so it runs once, after the audio was sent and before any
  // text can be typed.
  if (row.meanwhile) replies.front().before_reply = [this, &row] { row.meanwhile(*this); };
  for (auto& reply : replies) service_.push_transcription_reply(reply);

  dictate(row.audio());

  Events expected{R"({"kind":"listening","device":"Micrófono de prueba"})"};
  expected.insert(expected.end(), row.after_listening.begin(), row.after_listening.end());
  // A text kept for later is announced by the controller's thread while the session's
  // thread ends with "stopped": the two come in either order, the first maybe after the
  // session is over.
  for (int i = 0; i < 2000 && events().size() < expected.size(); ++i) {
    // Waits for the number of events, not their content; if one is missing the comparison below
    // shows which.
    std::this_thread::sleep_for(5ms);
  }
  Events seen = events();
  for (size_t i = 1; i < seen.size(); ++i) {
    // Puts the pair into the order the rows are written in: stopped, textArmed becomes textArmed,
    // stopped. Other orders are left alone and still fail.
    if (seen[i].starts_with(R"({"kind":"textArmed")") &&
        seen[i - 1].starts_with(R"({"kind":"stopped")")) {
      std::swap(seen[i], seen[i - 1]);
    }
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(desktop_.field_text(row.window), row.field);
  EXPECT_EQ(last_dictation_text(), row.last);
  EXPECT_NE(registro().find(row.label), std::string::npos) << registro();
  EXPECT_FALSE(dictation_flags().dictation_busy.load());
}

// Eight letters, a space and seven letters: the 16 typed characters that the rows expect.
const std::string kTyped = "Paciente estable";
// Has 26 words, counting the spoken punctuation. With ten allowed for one second of audio, 16 are
// left out, which is the count the last row expects.
constexpr const char* kRulingSaid =
    "RESUELVE dos puntos primero dos puntos negar las pretensiones de la demanda punto "
    "segundo dos puntos reconocer personería al apoderado punto tercero dos puntos "
    "notifíquese punto";
// Ends after the tenth spoken word, "de". The spoken "dos puntos" turn into colons, so those ten
// words become six written ones and 44 characters.
const std::string kRulingCut = "RESUELVE: PRIMERO: negar las pretensiones de";

// Saves default settings with only the specialty changed, in the test's temporary app.
void use_law(DictationScenario& s) {
  Settings settings;
  settings.specialty = Specialty::kLaw;
  save_settings(settings, s.app());
}
constexpr const char* kTermsSaid = "paciente con hipertensión arterial se indica hidralazina";
// Two terms to review: a disease and a drug.
const std::string kTermsTyped = "Paciente con hipertensión arterial se indica hidralazina";

// Some rows are easy to misread. A typing run that is cut off by a focus change reports 0 typed
// characters although "Paciente" is already in the field, and the whole text is armed for later.
// When the cloud fails after the first piece, the 13 characters of "Primera parte" do count, and
// the third answer, "nunca", must not reach the field. A closed session (401) gives no notice,
// only its line in the log. The two rows with medical terms use the same answer and differ only in
// the specialty: 2 terms to review against 0.
INSTANTIATE_TEST_SUITE_P(
    Sessions, DictationRows,
    ::testing::Values(
        DictationRow{"Typed",
                     speech,
                     200,
                     nullptr,
                     kEditor,
                     {R"({"kind":"transcribing"})",
                      R"({"kind":"stopped","typedChars":16,"termsToReview":0})"},
                     kTyped,
                     kTyped,
                     "dictado:"},
        DictationRow{"Silence",
                     silence,
                     200,
                     nullptr,
                     kEditor,
                     {R"({"kind":"transcribing"})", R"({"kind":"noVoice"})",
                      R"({"kind":"stopped","typedChars":0,"termsToReview":0})"},
                     "",
                     std::nullopt,
                     "sin voz"},
        DictationRow{"FocusMovedBeforeTyping",
                     speech,
                     200,
                     [](DictationScenario& s) { s.desktop_.focus(kBrowser); },
                     kEditor,
                     {R"({"kind":"transcribing"})", R"({"kind":"focusLost"})",
                      R"({"kind":"textArmed","armed":true,"constancia":false})",
                      R"({"kind":"stopped","typedChars":0,"termsToReview":0})"},
                     "",
                     kTyped,
                     "cambió el foco"},
        DictationRow{"ElevatedTargetKeepsTheTextAsLastDictation",
                     speech,
                     200,
                     nullptr,
                     kRootTool,
                     {R"({"kind":"transcribing"})", R"({"kind":"elevated"})",
                      R"({"kind":"stopped","typedChars":0,"termsToReview":0})"},
                     "",
                     kTyped,
                     "programa elevado"},
        DictationRow{"UserChanged",
                     speech,
                     200,
                     [](DictationScenario&) { bump_user_generation(); },
                     kEditor,
                     {R"({"kind":"transcribing"})",
                      R"({"kind":"stopped","typedChars":0,"termsToReview":0})"},
                     "",
                     std::nullopt,
                     "cambió la cuenta"},
        DictationRow{"SessionClosed",
                     speech,
                     401,
                     nullptr,
                     kEditor,
                     {R"({"kind":"transcribing"})",
                      R"({"kind":"stopped","typedChars":0,"termsToReview":0})"},
                     "",
                     std::nullopt,
                     "sesión cerrada"},
        DictationRow{"OldVersion",
                     speech,
                     426,
                     nullptr,
                     kEditor,
                     {R"({"kind":"transcribing"})", R"({"kind":"updateRequired"})",
                      R"({"kind":"stopped","typedChars":0,"termsToReview":0})"},
                     "",
                     std::nullopt,
                     "versión vieja"},
        DictationRow{
            "CloudFailsAfterTheFirstOfThreePieces",
            three_pieces,
            200,
            nullptr,
            kEditor,
            {R"({"kind":"transcribing"})", R"({"kind":"cloudFailed","reason":"sinConexion"})",
             R"({"kind":"stopped","typedChars":13,"termsToReview":0})"},
            "Primera parte",
            "Primera parte",
            "sin conexión",
            {Reply::text("primera parte"), Reply{200, R"({"texto": "segunda"})", 3, {}},
             Reply::text("nunca")}},
        DictationRow{"FocusMovedWhileTyping",
                     speech,
                     200,
                     [](DictationScenario& s) {
                       // Shared with the lambda, which outlives this function: the handler is
                       // installed while the service answers and runs later, during the typing.
                       auto typed = std::make_shared<int>(0);
                       s.keys_.on_character([&s, typed](size_t) {
                         // The ninth character is the space after "Paciente". The focus moves as
                         // it is about to be typed, so the field keeps the first eight.
                         if (++*typed == 9) s.desktop_.focus(kBrowser);
                       });
                     },
                     kEditor,
                     {R"({"kind":"transcribing"})", R"({"kind":"focusLost"})",
                      R"({"kind":"textArmed","armed":true,"constancia":false})",
                      R"({"kind":"stopped","typedChars":0,"termsToReview":0})"},
                     "Paciente",
                     kTyped,
                     "falló la escritura"},
        DictationRow{"MedicineTermsAreCountedForReview",
                     speech,
                     200,
                     nullptr,
                     kEditor,
                     {R"({"kind":"transcribing"})",
                      R"({"kind":"stopped","typedChars":56,"termsToReview":2})"},
                     kTermsTyped,
                     kTermsTyped,
                     "dictado:",
                     {Reply::text(kTermsSaid)}},
        DictationRow{"LawHasNoTermReview",
                     speech,
                     200,
                     nullptr,
                     kEditor,
                     {R"({"kind":"transcribing"})",
                      R"({"kind":"stopped","typedChars":56,"termsToReview":0})"},
                     kTermsTyped,
                     kTermsTyped,
                     "dictado:",
                     {Reply::text(kTermsSaid)},
                     use_law},
        // A second of speech holds ten words: the reply is cut where its
        // finished text has a gap, and the bubble and the log say how many
        // words were left out.
        DictationRow{"ALongerReplyIsCutBetweenFinishedWords",
                     speech,
                     200,
                     nullptr,
                     kEditor,
                     {R"({"kind":"transcribing"})", R"({"kind":"wordsOmitted","count":16})",
                      R"({"kind":"stopped","typedChars":44,"termsToReview":0})"},
                     kRulingCut,
                     kRulingCut,
                     "eventos: se omitieron 16 palabras que no coinciden con el audio",
                     {Reply::text(kRulingSaid)},
                     use_law}),
    [](const auto& info) { return std::string(info.param.name); });

// The keyboard hook or the voice model cannot be had: engineFailed with the reason, the
// tray unavailable and no dictation for the rest of the run.
TEST_F(DictationScenario, AFailedEngineStartGivesEngineFailedAndNoDictation) {
  struct Case {
    std::optional<std::string> hook_error, detector_error;
    std::string event;
  };
  // Each case breaks one of the two parts and leaves the other working. The hook's reason gets the
  // prefix "hotkey: ", while the detector's is passed on as it is.
  const std::vector<Case> cases = {
      {"no keyboard", std::nullopt, R"({"kind":"engineFailed","reason":"hotkey: no keyboard"})"},
      {std::nullopt, "No se pudo cargar el modelo de voz",
       R"({"kind":"engineFailed","reason":"No se pudo cargar el modelo de voz"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    hook_error_ = c.hook_error;
    detector_error_ = c.detector_error;
    // Every case needs its own channel, since a controller that failed to start is finished. The
    // fixture's channel is left untouched.
    auto [tx, rx] = base::make_channel<ControllerCommand>();
    Controller controller(std::move(tx));
    test_support::DictationEventRecorder recorder;
    EngineStatus status;
    // A copy with its own sink, controller and status, so events from one case cannot be counted
    // in the next; the rest still points to the fixture's sims.
    App app = app_;
    app.events = &recorder;
    app.controller = &controller;
    app.engine_status = &status;
    tray_.clear();
    // The join returns without anyone closing the controller, which shows that the thread ends by
    // itself after a failed start. It also makes reading tray_ below possible without the lock.
    spawn_dictation_controller(app, services_, std::move(rx)).join();
    EXPECT_EQ(recorder.events(), Events{c.event});
    EXPECT_EQ(tray_, (std::vector<TrayState>{TrayState::kUnavailable}));
    send_controller_command(controller, cmd::Hotkey{HotkeyEvent::kPressed});  // dropped
    EXPECT_EQ(recorder.events().size(), 1u);
    EXPECT_EQ(audio_.open_streams(), 0);
  }
}

TEST_F(DictationScenario, HostWithoutDesktopBackendsReportsEngineFailed) {
  // Declared before the host, which writes to app.controller when it starts and again when it is
  // destroyed.
  App app = app_;
  DictationBackends none;
  none.failure = "cannot open display";
  auto host = DictationHost::start(app, std::move(none), {});
  EXPECT_EQ(app.controller, &host->controller());
  // Checked without waiting: the failure has already been reported when start() returns.
  EXPECT_EQ(recorder_.events(),
            (Events{R"({"kind":"engineFailed","reason":"cannot open display"})"}));
  send_controller_command(host->controller(), cmd::ArmText{"x"});  // dropped
  host.reset();
  EXPECT_EQ(app.controller, nullptr);
}

TEST_F(DictationScenario, APressWhileTheLastDictationIsTranscribedIsBusyEvenWithATextArmed) {
  start();
  // Keeps the first session in its transcribing stage for as long as the test needs, so both later
  // presses find it busy.
  std::promise<void> answered = hold_reply();
  press_and_say(speech());
  release();
  wait_for("transcribing");
  send(cmd::Hotkey{HotkeyEvent::kPressed});
  wait_for("busy");
  // The armed text must not change the answer: a press that would otherwise type it still gives
  // busy.
  send(cmd::ArmText{"Constancia"});
  send(cmd::Hotkey{HotkeyEvent::kPressed});
  wait_for("busy", 2);
  answered.set_value();
  wait_for("stopped");
  wait_idle();
  // Only the dictation is in the field, so the text armed meanwhile was not typed by the refused
  // press.
  EXPECT_EQ(desktop_.field_text(kEditor), "Paciente estable");
}

TEST_F(DictationScenario, ACertificateTextIsTypedAtThePressOrRefusedOnOurOwnWindow) {
  start();
  send(cmd::ArmText{"Texto de constancia"});
  send(cmd::Hotkey{HotkeyEvent::kPressed});
  wait_for("textWritten");
  EXPECT_EQ(desktop_.field_text(kEditor), "Texto de constancia");

  desktop_.focus(kOwnWindow);
  // A certificate text refused on our own window is dropped and not armed again, unlike a kept
  // dictation. That is why the disarming below has nothing to report.
  send(cmd::ArmText{"Otra"});
  send(cmd::Hotkey{HotkeyEvent::kPressed});
  wait_for("textRefused");
  desktop_.focus(kEditor);
  send(cmd::ArmText{std::nullopt});  // nothing armed any more: no event
  send(cmd::Reload{});
  // Used as a marker: commands are handled in order, so once its event arrives, the two commands
  // before it are known to have sent nothing.
  send(cmd::SetPaused{false});
  wait_for("paused");
  EXPECT_EQ(events(), (Events{R"({"kind":"textArmed","armed":true,"constancia":true})",
                              R"({"kind":"textWritten","constancia":true})",
                              R"({"kind":"textArmed","armed":true,"constancia":true})",
                              R"({"kind":"textRefused","reason":"focusOnApp","constancia":true})",
                              R"({"kind":"paused","paused":false})"}));
}

// While the chord is down the desktop's keys go to the hot-key listener: the text waits
// for the release.
TEST_F(DictationScenario, ATextTypedAtThePressWaitsForTheChordToBeLetGo) {
  start();
  // Stands for the hook reporting the keys as held. It is a global, so it has to be false again
  // before the test ends.
  core::chord_held.store(true);
  send(cmd::ArmText{"Texto de constancia"});
  send(cmd::Hotkey{HotkeyEvent::kPressed});
  ASSERT_TRUE(clock_.wait_for_waiters(1));
  clock_.advance(std::chrono::milliseconds(100));
  // A thread asleep again after 100 ms shows that the controller looked at the chord, found it
  // still down and went back to waiting. Only then does the empty field prove anything.
  ASSERT_TRUE(clock_.wait_for_waiters(1));
  EXPECT_EQ(desktop_.field_text(kEditor), "");
  core::chord_held.store(false);
  // Enough to end the current short wait; the next look finds the chord released and the text is
  // typed.
  clock_.advance(std::chrono::milliseconds(20));
  wait_for("textWritten");
  EXPECT_EQ(desktop_.field_text(kEditor), "Texto de constancia");
}

TEST_F(DictationScenario, AKeptDictationIsTypedAtTheNextPressAndSurvivesOurOwnWindow) {
  start();
  Reply reply = Reply::text("paciente estable");
  // Moves the focus while the service answers, so the finished text finds another window in front
  // and is kept for the next press.
  reply.before_reply = [this] { desktop_.focus(kOwnWindow); };
  service_.push_transcription_reply(reply);
  dictate(speech());
  send(cmd::Hotkey{HotkeyEvent::kPressed});  // our own window: armed again
  // The first textArmed came when the dictation was kept; the second follows the refusal on our
  // own window.
  wait_for("textArmed", 2);
  desktop_.focus(kBrowser);
  send(cmd::Hotkey{HotkeyEvent::kPressed});
  wait_for("textWritten");
  // The text goes to the window in front at the later press, not to the one where it was dictated.
  EXPECT_EQ(desktop_.field_text(kBrowser), "Paciente estable");
  EXPECT_EQ(desktop_.field_text(kEditor), "");
  EXPECT_EQ(events(), (Events{R"({"kind":"listening","device":"Micrófono de prueba"})",
                              R"({"kind":"transcribing"})", R"({"kind":"focusLost"})",
                              R"({"kind":"textArmed","armed":true,"constancia":false})",
                              R"({"kind":"stopped","typedChars":0,"termsToReview":0})",
                              R"({"kind":"textRefused","reason":"focusOnApp","constancia":false})",
                              R"({"kind":"textArmed","armed":true,"constancia":false})",
                              R"({"kind":"textWritten","constancia":false})"}));
}

// How the audio stream can end other than by the release: the device unplugged while
// the shortcut is held, or a driver that hangs once released, whose stream never ends
// and whose Stop is never answered. Either way the recorded part is typed, the
// dictation ends with microphoneLost and the controller is free again.
struct MicrophoneEnd {
  const char* name;
  void (*end)(DictationScenario&);
  const char* next_press;  // the event of the next press
};

class MicrophoneEnds : public DictationScenario,
                       public ::testing::WithParamInterface<MicrophoneEnd> {};

TEST_P(MicrophoneEnds, TheRecordedPartIsTypedAndTheControllerIsFreed) {
  start();
  // Queued before the press, since in the unplugged case the session goes on to the service
  // without waiting for a release.
  service_.push_transcription_reply(Reply::text("paciente estable"));
  press_and_say(speech());
  GetParam().end(*this);
  wait_for("stopped");
  wait_idle();
  EXPECT_EQ(events(), (Events{R"({"kind":"listening","device":"Micrófono de prueba"})",
                              R"({"kind":"microphoneLost"})", R"({"kind":"transcribing"})",
                              R"({"kind":"stopped","typedChars":16,"termsToReview":0})"}));
  EXPECT_EQ(desktop_.field_text(kEditor), kTyped);
  EXPECT_NE(registro().find("micrófono desconectado"), std::string::npos) << registro();
  EXPECT_FALSE(dictation_flags().dictation_busy.load());
  EXPECT_FALSE(dictation_flags().capture_running.load());

  // Frees the stream left hanging by the second case before the next press; in the first case
  // nothing hangs and this does nothing.
  hanging_audio_.let_go();
  send(cmd::Hotkey{HotkeyEvent::kPressed});
  // The test's own dictation has already sent one listening event, so the next press must bring
  // the second, while microphoneFailed has not occurred before. Making a std::string compares the
  // text and not the pointers.
  wait_for(GetParam().next_press, GetParam().next_press == std::string("listening") ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, MicrophoneEnds,
    ::testing::Values(MicrophoneEnd{"UnpluggedWhileHeld",
                                    [](DictationScenario& s) {
                                      s.audio_.unplug("mic");
                                      // No release has been sent yet: losing the device must be
                                      // enough to end the session.
                                      s.wait_for("stopped");
                                      // The release afterwards only stops what is left.
                                      s.send(cmd::Hotkey{HotkeyEvent::kReleased});
                                      // One waiter here, against two in release(): the session is
                                      // already over and only the controller sleeps through the
                                      // tail.
                                      ASSERT_TRUE(s.clock_.wait_for_waiters(1));
                                      s.clock_.advance(kCaptureTail);
                                      ASSERT_TRUE(test_support::eventually([] {
                                        return !dictation_flags().capture_running.load();
                                      }));
                                    },
                                    "microphoneFailed"},
                      MicrophoneEnd{"HungAfterTheRelease",
                                    [](DictationScenario& s) {
                                      // Set before the release, so that the pause() at the end of
                                      // the tail is the one that hangs.
                                      s.hanging_audio_.hang();
                                      s.release();
                                      // The Stop is never answered: the controller gives
                                      // up after 2 s, while the session still waits for
                                      // 5 s of quiet.
                                      ASSERT_TRUE(s.hanging_audio_.wait_hung());
                                      // The two waiters are now the controller, waiting for its
                                      // Stop to be answered, and the session, waiting for more
                                      // audio.
                                      ASSERT_TRUE(s.clock_.wait_for_waiters(2));
                                      s.clock_.advance(kCaptureStopLimit);
                                      // The capture counts as ended although the stream is still
                                      // stuck in pause().
                                      EXPECT_TRUE(test_support::eventually([] {
                                        return !dictation_flags().capture_running.load();
                                      }));
                                      // Only the 2 s limit has passed, so the session must still
                                      // be waiting; its 5 s of quiet run out in the steps that
                                      // follow.
                                      EXPECT_EQ(s.count("transcribing"), 0u);
                                      s.advance_until("stopped");
                                    },
                                    "listening"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictationScenario, PausingWhileRecordingStopsAfterTheTailAndTypesWhatWasSaid) {
  start();
  service_.push_transcription_reply(Reply::text("paciente estable"));
  press_and_say(speech());
  send(cmd::SetPaused{true});
  // Pausing takes the same path as a release: the tail has to run out on the clock before the
  // recording stops.
  ASSERT_TRUE(clock_.wait_for_waiters(2));
  clock_.advance(kCaptureTail);
  wait_for("stopped");
  wait_idle();
  send(cmd::Hotkey{HotkeyEvent::kPressed});  // paused: nothing
  send(cmd::SetPaused{false});
  wait_for("paused", 2);

  Events session, pauses;
  // The pause events come from the controller and the others from the session, so how the two mix
  // is not fixed. Each group is compared by itself, in its own order.
  for (auto& e : events()) (e.starts_with(R"({"kind":"paused")") ? pauses : session).push_back(e);
  EXPECT_EQ(session, (Events{R"({"kind":"listening","device":"Micrófono de prueba"})",
                             R"({"kind":"transcribing"})",
                             R"({"kind":"stopped","typedChars":16,"termsToReview":0})"}));
  EXPECT_EQ(pauses,
            (Events{R"({"kind":"paused","paused":true})", R"({"kind":"paused","paused":false})"}));
  EXPECT_EQ(desktop_.field_text(kEditor), kTyped);
  std::lock_guard lock(tray_mutex_);
  // The pause replaces listening directly, with no ready state between them, and the end of the
  // session does not bring ready back while the shortcut is paused.
  EXPECT_EQ(tray_, (std::vector<TrayState>{TrayState::kReady, TrayState::kListening,
                                           TrayState::kPaused, TrayState::kReady}));
}

// The microphone runs 400 ms after the release: what is said then is still sent, and a
// press in that time waits for the stop and then finds the dictation busy.
TEST_F(DictationScenario, TheTailKeepsRecordingFor400MillisecondsAndHoldsBackAPress) {
  start();
  std::promise<void> answered = hold_reply();
  press_and_say(speech());
  send(cmd::Hotkey{HotkeyEvent::kReleased});
  ASSERT_TRUE(clock_.wait_for_waiters(2));
  // Half a second of samples fits into the 400 ms tail because the clock stands still while they
  // are pushed. The result 1 shows that a stream still took them.
  EXPECT_EQ(audio_.push_f32("mic", std::vector<float>(8000, 0.6f)), 1);  // in the tail
  send(cmd::Hotkey{HotkeyEvent::kPressed});

  // Stops one millisecond short of the limit. The real sleep that follows gives an early stop time
  // to show itself before the checks.
  clock_.advance(kCaptureTail - 1ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(audio_.playing_streams(), 1);
  EXPECT_TRUE(dictation_flags().capture_running.load());
  EXPECT_EQ(count("transcribing") + count("busy"), 0u);

  clock_.advance(1ms);
  // The press has been waiting in the queue since the tail began. It is handled only now, after
  // the stop, and meets the session that the held answer keeps busy.
  wait_for("busy");
  EXPECT_EQ(audio_.playing_streams(), 0);
  answered.set_value();
  wait_for("stopped");
  wait_idle();
  auto sent = service_.transcription_requests();
  ASSERT_EQ(sent.size(), 1u);
  // 16000 + 8000 samples: the tail went out in the same request as the speech before it.
  EXPECT_EQ(sent[0].samples, 24000u);  // the second and the half second of the tail
  EXPECT_EQ(count("listening"), 1u);
  EXPECT_EQ(desktop_.field_text(kEditor), kTyped);
}

// A long text pauses on our own window and when the keys stop being taken, and each
// press resumes at the first piece not typed.
TEST_F(DictationScenario, ALongTextPausesAndResumesWhereItStopped) {
  start();
  // The total of 5 counts the words, four in the first paragraph and one in the second; the two
  // line feeds between the paragraphs are typed but not counted.
  send(cmd::LongText{std::vector<std::string>{"Primera línea del informe", "Fin"}});
  wait_for("longArmed");
  desktop_.focus(kOwnWindow);
  send(cmd::Hotkey{HotkeyEvent::kPressed});
  wait_for("longPaused");
  // The writer clears its running flag just after the pause event; a press before
  // that is ignored.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  desktop_.focus(kEditor);
  auto typed = std::make_shared<int>(0);
  keys_.on_character([this, typed](size_t) {
    // "Primera " with its space is eight characters, so the first piece is complete and the second
    // has not begun. The pause therefore reports 1 written and the next press starts at "línea".
    if (++*typed == 9) desktop_.focus(0);  // the 'l' of "línea" finds no window
  });
  send(cmd::Hotkey{HotkeyEvent::kPressed});
  wait_for("longPaused", 2);
  EXPECT_EQ(desktop_.field_text(kEditor), "Primera ");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  keys_.on_character(nullptr);
  desktop_.focus(kEditor);
  send(cmd::Hotkey{HotkeyEvent::kPressed});
  wait_for("longDone");
  // No letter is missing or doubled at the place where the typing was interrupted, and the
  // paragraphs are set apart by two line feeds.
  EXPECT_EQ(desktop_.field_text(kEditor), "Primera línea del informe\n\nFin");
  EXPECT_EQ(events(),
            (Events{R"({"kind":"longArmed","armed":true,"written":0,"total":5})",
                    R"({"kind":"longPaused","written":0,"total":5,"reason":"focusOnApp"})",
                    R"({"kind":"longProgress","written":0,"total":5})",
                    R"({"kind":"longPaused","written":1,"total":5,"reason":"keysRefused"})",
                    R"({"kind":"longProgress","written":1,"total":5})",
                    R"({"kind":"longDone","total":5})"}));
}

TEST(LongTextPieces, WordsKeepTheirSpaceAndLinesAndParagraphsBecomeLineFeeds) {
  using P = std::vector<std::string>;
  EXPECT_EQ(long_text_pieces({"Hola mundo", "Uno\ndos"}),
            (P{"Hola ", "mundo", "\n", "\n", "Uno", "\n", "dos"}));
  // A piece ends after each space, so a second space stands alone, while a tab does not end a
  // piece and stays with its word. The empty last paragraph adds only its two line feeds.
  EXPECT_EQ(long_text_pieces({"a  b\t c", ""}), (P{"a ", " ", "b\t ", "c", "\n", "\n"}));
  EXPECT_EQ(long_text_pieces({"", ""}), (P{"\n", "\n"}));
  // Line feeds come between paragraphs, so a single empty one gives no pieces at all, whereas two
  // empty ones give two line feeds.
  EXPECT_EQ(long_text_pieces({""}), P{});
  // Line breaks inside a paragraph become one piece each, even in a row, and a space at the end is
  // kept.
  EXPECT_EQ(long_text_pieces({"x\n\ny "}), (P{"x", "\n", "\n", "y "}));
}

}  // namespace
}  // namespace talmora::desktop
