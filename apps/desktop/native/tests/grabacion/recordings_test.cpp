/*
 * Checks the shared store of recording and summary states, its JSON form and the events sent when
 * a state changes. A setter stores the state and then emits it under "grabacion" or "resumen",
 * where RecordingEvents captures the JSON together with the busy flag at that moment. A job takes
 * busy first, runs its body inside a JobGuard, and busy is free again once the guard is gone.
 */
#include "talmora/desktop/grabacion/recordings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "recording_events.hpp"

namespace talmora::desktop {
namespace {

using test_support::RecordingEvents;

class RecordingsTest : public ::testing::Test {
 protected:
  RecordingsTest() {
    app_.recordings = &recordings_;
    app_.events = &events_;
  }

  Recordings recordings_;
  // Built from recordings_, so it must be declared after it.
  RecordingEvents events_{recordings_};
  App app_;
};

TEST_F(RecordingsTest, BothStatesStartIdle) {
  // The recording state comes first in the array and the summary state second.
  EXPECT_EQ(base::write_json_compact(recording_status_json(app_)),
            R"([{"kind":"idle"},{"kind":"idle"}])");
}

TEST(JobStatesJson, EveryVariantWithItsFieldsInOrder) {
  // JSON has no form for NaN or infinity, so such numbers are expected as null, just like an
  // absent optional.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    RecordingState state;
    const char* json;
  };
  // Strings are compared whole, so field order counts, and so does number form: a double keeps its
  // fraction (3.0) while a count has none (412). A cancelled state nests the earlier result as a
  // full object under "kept", or null when there was none.
  const Case cases[] = {
      {recording::Preparing{"Abriendo la grabación"},
       R"({"kind":"preparing","step":"Abriendo la grabación"})"},
      {recording::Transcribing{"a.mp3", 12.5, std::nullopt, std::nullopt, false},
       R"({"kind":"transcribing","file":"a.mp3","done":12.5,"total":null,"eta":null,"waiting":false})"},
      {recording::Transcribing{"a.mp3", nan, 45.0, inf, true},
       R"({"kind":"transcribing","file":"a.mp3","done":null,"total":45.0,"eta":null,"waiting":true})"},
      {recording::Ready{"b.wav", 180.25, 412, 2, std::nullopt, 180.25, "/home/ana/audiencias"},
       R"({"kind":"ready","file":"b.wav","seconds":180.25,"words":412,"speakers":2,"stopped":null,"done":180.25,"folder":"/home/ana/audiencias"})"},
      {recording::Ready{"", 3.0, 0, 0, std::string("corte"), 0.0, ""},
       R"({"kind":"ready","file":"","seconds":3.0,"words":0,"speakers":0,"stopped":"corte","done":0.0,"folder":""})"},
      {recording::Failed{"El archivo no tiene audio.", {}},
       R"({"kind":"failed","reason":"El archivo no tiene audio.","kept":null})"},
      {recording::Cancelled{recording::Ready{"b.wav", 2.0, 4, 0, std::nullopt, 2.0, "/tmp"}},
       R"({"kind":"cancelled","kept":{"kind":"ready","file":"b.wav","seconds":2.0,"words":4,)"
       R"("speakers":0,"stopped":null,"done":2.0,"folder":"/tmp"}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::write_json_compact(recording_state_json(c.state)), c.json);
  }

  struct SummaryCase {
    SummaryState state;
    const char* json;
  };
  const SummaryCase summaries[] = {
      {summary::Downloading{}, R"({"kind":"downloading"})"},
      {summary::Starting{}, R"({"kind":"starting"})"},
      {summary::Working{"Resumiendo", 2, 5},
       R"({"kind":"working","step":"Resumiendo","done":2,"total":5})"},
      {summary::Ready{{"5 mg", "ibuprofeno"}},
       R"({"kind":"ready","unsupported":["5 mg","ibuprofeno"]})"},
      {summary::Ready{}, R"({"kind":"ready","unsupported":[]})"},
      {summary::Failed{"x"}, R"({"kind":"failed","reason":"x"})"},
  };
  for (const auto& c : summaries) {
    EXPECT_EQ(base::write_json_compact(summary_state_json(c.state)), c.json);
  }
}

TEST_F(RecordingsTest, SettersStoreThenEmitTheirOwnEvent) {
  set_recording_state(app_, recording::Preparing{"Abriendo la grabación"});
  set_summary_state(app_, summary::Starting{});

  EXPECT_EQ(events_.of("grabacion"),
            std::vector<std::string>{R"({"kind":"preparing","step":"Abriendo la grabación"})"});
  EXPECT_EQ(events_.of("resumen"), std::vector<std::string>{R"({"kind":"starting"})"});
  // Reads both states together, showing that neither setter overwrote the other's.
  auto [recording, summary] = recording_status_pair(app_);
  EXPECT_EQ(recording, RecordingState(recording::Preparing{"Abriendo la grabación"}));
  EXPECT_EQ(summary, SummaryState(summary::Starting{}));
}

TEST_F(RecordingsTest, StateIsStoredWithoutAnyWindow) {
  // With no event sink the setter must still store the state and not dereference the null pointer.
  app_.events = nullptr;
  set_recording_state(app_, recording::Cancelled{});
  EXPECT_EQ(recordings_.recording_state(), RecordingState(recording::Cancelled{}));
}

TEST_F(RecordingsTest, SpeakerCountIsOnePastTheLargestNumber) {
  EXPECT_EQ(count_recording_speakers(app_), 0u);
  recordings_.transcript.set(Transcript{{std::nullopt, "a", 0}, {std::nullopt, "b", 1}});
  EXPECT_EQ(count_recording_speakers(app_), 0u);
  // Speakers 2 and 0 give 3, not 2: the count follows the highest number, so gaps are included and
  // paragraphs without a speaker are ignored.
  recordings_.transcript.set(Transcript{{2, "a", 0}, {std::nullopt, "b", 1}, {0, "c", 2}});
  EXPECT_EQ(count_recording_speakers(app_), 3u);
  recordings_.transcript.set(Transcript{});
  EXPECT_EQ(count_recording_speakers(app_), 0u);
}

TEST_F(RecordingsTest, CancelWithoutJobOnlySetsTheFlag) {
  // Cancelling is only a request: the state stays idle and no event goes out, since a running job
  // is what would report the outcome.
  cancel_recording(app_);
  EXPECT_TRUE(recordings_.recording_cancel.load());
  EXPECT_TRUE(events_.events().empty());
  EXPECT_EQ(recordings_.recording_state(), RecordingState(recording::Idle{}));
}

TEST_F(RecordingsTest, BusyIsTakenOnce) {
  EXPECT_TRUE(recordings_.take_busy());
  // A second take fails until release_busy, which is what keeps two jobs from running at once.
  EXPECT_FALSE(recordings_.take_busy());
  recordings_.release_busy();
  EXPECT_TRUE(recordings_.take_busy());
}

TEST_F(RecordingsTest, GuardTurnsAnEscapedFailureIntoFailedAndThenFreesBusy) {
  for (JobKind kind : {JobKind::kRecording, JobKind::kSummary}) {
    // The caller takes busy before the guard exists. On the second pass this also proves that the
    // first guard released it.
    ASSERT_TRUE(recordings_.take_busy());
    {
      // The inner scope destroys the guard before busy is checked. The exception must not leave
      // run, or the test itself would fail.
      JobGuard guard(app_, kind);
      guard.run([] { throw std::runtime_error("boom"); });
    }
    EXPECT_FALSE(recordings_.busy.load());
    const char* event = kind == JobKind::kSummary ? "resumen" : "grabacion";
    // Events pile up over both passes, so only the last one belongs to this kind.
    auto all = events_.events();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().name, event);
    EXPECT_TRUE(all.back().busy) << "the failed state must be sent before busy is cleared";
    // A failed summary has no "kept" field, while a failed recording carries it as null when there
    // is no earlier result.
    if (kind == JobKind::kSummary) {
      EXPECT_EQ(all.back().json,
                R"({"kind":"failed","reason":")" + internal_error_text() + R"("})");
    } else {
      EXPECT_EQ(all.back().json,
                R"({"kind":"failed","reason":")" + internal_error_text() + R"(","kept":null})");
    }
    EXPECT_TRUE(internal_error_text().starts_with(
        "Error interno. Intente de nuevo; si se repite, escriba a "));
    EXPECT_TRUE(internal_error_text().ends_with("."));
  }
  EXPECT_TRUE(recordings_.take_busy()) << "a new job can start right after";
}

TEST_F(RecordingsTest, GuardOfABodyThatReturnsOnlyFreesBusy) {
  ASSERT_TRUE(recordings_.take_busy());
  {
    JobGuard guard(app_, JobKind::kRecording);
    guard.run([this] { set_recording_state(app_, recording::Cancelled{}); });
  }
  EXPECT_FALSE(recordings_.busy.load());
  // The body's own event is the only one: a normal return makes the guard add no state of its own.
  EXPECT_EQ(events_.of("grabacion"),
            std::vector<std::string>{R"({"kind":"cancelled","kept":null})"});
}

}  // namespace
}  // namespace talmora::desktop
