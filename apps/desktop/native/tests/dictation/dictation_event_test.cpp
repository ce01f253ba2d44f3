/*
 * Pins down the JSON that dictation events turn into and the state left behind when they are sent.
 * The first two tests turn event values straight into compact JSON, with no App involved. The
 * others go through an App whose sink and engine status belong to the fixture, then compare the
 * recorded text, the notice flag, the kept status or the sim shell's window with what was sent.
 * The flags last for the whole process, so the fixture resets them before each test. The kept
 * long-text status is read through a free function and not from the App, so its test begins by
 * arming a new text.
 */
#include "talmora/desktop/dictation/dictation_event.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "dictation_fixture.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/platform/sim/sim_shell.hpp"

namespace talmora::desktop {
namespace {

using test_support::DictationEventRecorder;

// The JSON is compared as whole text, so key order and number format count as well as the values.
// The last field is the answer expected from is_notice.
struct EventCase {
  DictationEvent event;
  std::string json;
  bool notice;
};

TEST(DictationEvent, EveryVariantAsExactJson) {
  const std::vector<EventCase> cases = {
      {ev::EngineDownloading{}, R"({"kind":"engineDownloading"})", false},
      {ev::EngineLoading{}, R"({"kind":"engineLoading"})", false},
      {ev::EngineReady{"GPT-4o Transcribe (OpenAI)", 1234},
       R"j({"kind":"engineReady","name":"GPT-4o Transcribe (OpenAI)","ms":1234})j", false},
      {ev::EngineFailed{"hotkey: sin \"teclado\""},
       R"({"kind":"engineFailed","reason":"hotkey: sin \"teclado\""})", false},
      {ev::PermissionNeeded{}, R"({"kind":"permissionNeeded"})", false},
      {ev::MicrophoneFailed{"no microphone found"},
       R"({"kind":"microphoneFailed","reason":"no microphone found"})", false},
      {ev::Listening{"Micrófono USB"}, R"({"kind":"listening","device":"Micrófono USB"})", false},
      {ev::Level{0.25f}, R"({"kind":"level","value":0.25})", false},
      {ev::Provisional{"hola"}, R"({"kind":"provisional","text":"hola"})", false},
      {ev::Transcribing{}, R"({"kind":"transcribing"})", false},
      {ev::NoVoice{}, R"({"kind":"noVoice"})", true},
      {ev::CloudFailed{"sinConexion"}, R"({"kind":"cloudFailed","reason":"sinConexion"})", true},
      {ev::UpdateRequired{}, R"({"kind":"updateRequired"})", true},
      {ev::Busy{}, R"({"kind":"busy"})", true},
      {ev::FocusLost{}, R"({"kind":"focusLost"})", true},
      {ev::MicrophoneLost{}, R"({"kind":"microphoneLost"})", true},
      {ev::Elevated{}, R"({"kind":"elevated"})", true},
      {ev::WordsOmitted{6}, R"({"kind":"wordsOmitted","count":6})", true},
      {ev::Stopped{42, 1}, R"({"kind":"stopped","typedChars":42,"termsToReview":1})", false},
      {ev::Paused{true}, R"({"kind":"paused","paused":true})", false},
      {ev::TextArmed{true, false}, R"({"kind":"textArmed","armed":true,"constancia":false})",
       false},
      {ev::TextWritten{true}, R"({"kind":"textWritten","constancia":true})", false},
      {ev::TextRefused{"focusOnApp", false},
       R"({"kind":"textRefused","reason":"focusOnApp","constancia":false})", false},
      {ev::LongArmed{true, 0, 12}, R"({"kind":"longArmed","armed":true,"written":0,"total":12})",
       false},
      {ev::LongProgress{3, 12}, R"({"kind":"longProgress","written":3,"total":12})", false},
      {ev::LongPaused{3, 12, "focusLost"},
       R"({"kind":"longPaused","written":3,"total":12,"reason":"focusLost"})", false},
      {ev::LongDone{18446744073709551615ull}, R"({"kind":"longDone","total":18446744073709551615})",
       false},
  };
  // Together with the index check below, this makes the table hold each alternative once: a
  // variant added without a row changes the variant's size and stops the test here.
  ASSERT_EQ(cases.size(), std::variant_size_v<DictationEvent>);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // Row i must hold alternative i, so a row in the wrong place fails even when its own JSON is
    // right.
    EXPECT_EQ(c.event.index(), i) << "the table follows the variants' order";
    EXPECT_EQ(base::write_json_compact(dictation_event_json(c.event)), c.json);
    EXPECT_EQ(is_notice(c.event), c.notice) << c.json;
  }
}

TEST(DictationEvent, LevelIsTheShortestFloatTextOrNull) {
  // Finite values must come out in the shortest form that still names the same float, with a
  // decimal part kept for whole numbers, so 1 becomes 1.0. JSON has no way to write NaN or an
  // infinity, so those become null.
  const std::vector<std::pair<float, std::string>> cases = {
      {0.1f, "0.1"},  // not the double 0.10000000149011612
      {0.0318f, "0.0318"},
      {1.0f, "1.0"},
      {0.0f, "0.0"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& [value, text] : cases) {
    // The expected text goes in without quotes, so the value must be a JSON number or the literal
    // null, not a string.
    EXPECT_EQ(base::write_json_compact(dictation_event_json(ev::Level{value})),
              R"({"kind":"level","value":)" + text + "}");
  }
}

class DictationEmit : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_dictation_flags();
    app_.events = &recorder_;
    app_.engine_status = &status_;
  }
  // The recorder and the status are declared before app_, which holds pointers to both, so they
  // are destroyed after it.
  DictationEventRecorder recorder_;
  EngineStatus status_;
  App app_;
};

TEST_F(DictationEmit, NoticesSetTheNoticeFlagOthersLeaveIt) {
  // A reference, so the checks below read what the emits have just changed.
  auto& flags = dictation_flags();
  emit_dictation_event(app_, ev::Listening{"mic"});
  // A failed microphone is an error but not a notice, as in the table above, so the flag must stay
  // down until Busy is sent.
  emit_dictation_event(app_, ev::MicrophoneFailed{"x"});
  EXPECT_FALSE(flags.notice_shown);
  emit_dictation_event(app_, ev::Busy{});
  EXPECT_TRUE(flags.notice_shown);
  EXPECT_EQ(recorder_.events(),
            (std::vector<std::string>{R"({"kind":"listening","device":"mic"})",
                                      R"({"kind":"microphoneFailed","reason":"x"})",
                                      R"({"kind":"busy"})"}));
}

TEST_F(DictationEmit, EngineStatusStartsLoadingAndKeepsWhatWasSent) {
  // Nothing has been sent yet: a new EngineStatus already answers with engineLoading, so a reader
  // that comes before the first event still gets a valid state.
  EXPECT_EQ(base::write_json_compact(dictation_event_json(status_.current())),
            R"({"kind":"engineLoading"})");
  set_engine_status(app_, ev::EngineReady{"GPT-4o Transcribe (OpenAI)", 812});
  const std::string ready =
      R"j({"kind":"engineReady","name":"GPT-4o Transcribe (OpenAI)","ms":812})j";
  EXPECT_EQ(base::write_json_compact(dictation_event_json(status_.current())), ready);
  // One call both stores and sends. The initial loading state is not sent by itself, so the
  // recorder holds a single event.
  EXPECT_EQ(recorder_.events(), std::vector<std::string>{ready});
}

// A sink that reads the kept status while the event is being delivered, as the
// command engine_status may on the window thread while the shell delivers.
class StatusReadingSink final : public EventSink {
 public:
  explicit StatusReadingSink(EngineStatus& status) : status_(status) {}
  // Runs in the middle of the delivery. If the sender still held a plain mutex that current() also
  // takes, this call would never return.
  void emit_all(std::string_view, const base::JsonValue&) override {
    seen = base::write_json_compact(dictation_event_json(status_.current()));
  }
  // Left empty, so the kept text is filled in only when the status goes out through emit_all.
  void emit_to(std::string_view, std::string_view, const base::JsonValue&) override {}
  std::string seen;

 private:
  EngineStatus& status_;
};

TEST_F(DictationEmit, EngineStatusIsStoredBeforeTheEventGoesOutAndReadableMeanwhile) {
  StatusReadingSink sink(status_);
  // Takes the place of the fixture's recorder, so what is sent here is seen by this sink alone.
  app_.events = &sink;
  set_engine_status(app_, ev::EngineFailed{"hotkey: x"});
  EXPECT_EQ(sink.seen, R"({"kind":"engineFailed","reason":"hotkey: x"})");
}

TEST_F(DictationEmit, LastLongStatusFollowsTheLongTextEvents) {
  struct Step {
    DictationEvent event;
    std::optional<std::string> kept;
  };
  // The steps share one kept status, so their order matters. LongDone and a disarm (armed false)
  // both clear it, and the second arming stands between them so that the disarm has something to
  // clear.
  const std::vector<Step> steps = {
      {ev::LongArmed{true, 0, 5}, R"({"kind":"longArmed","armed":true,"written":0,"total":5})"},
      {ev::LongProgress{2, 5}, R"({"kind":"longProgress","written":2,"total":5})"},
      {ev::LongPaused{2, 5, "focusLost"},
       R"({"kind":"longPaused","written":2,"total":5,"reason":"focusLost"})"},
      {ev::LongDone{5}, std::nullopt},
      {ev::LongArmed{true, 0, 3}, R"({"kind":"longArmed","armed":true,"written":0,"total":3})"},
      {ev::LongArmed{false, 0, 3}, std::nullopt},
  };
  for (const auto& step : steps) {
    emit_long_status(app_, step.event);
    auto kept = current_long_status();
    std::optional<std::string> kept_json;
    if (kept) kept_json = base::write_json_compact(dictation_event_json(*kept));
    EXPECT_EQ(kept_json, step.kept);
    // The event is sent even when it clears the kept status, so listeners still learn that the
    // text has ended.
    EXPECT_EQ(recorder_.events().back(),
              base::write_json_compact(dictation_event_json(step.event)));
  }
}

TEST_F(DictationEmit, ShowMainWindowShowsRestoresAndFocuses) {
  platform::sim::SimShell shell({});
  app_.shell = &shell;
  show_main_window(app_);  // no window yet: nothing happens

  platform::WindowOptions options;
  options.label = "main";
  ASSERT_TRUE(shell.create_window(options).ok());
  show_main_window(app_);
  auto state = shell.window_state("main");
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->visible);
  EXPECT_FALSE(state->minimized);
  EXPECT_TRUE(state->focused);
}

}  // namespace
}  // namespace talmora::desktop
