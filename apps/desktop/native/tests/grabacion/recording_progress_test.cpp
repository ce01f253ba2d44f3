/*
 * Drives report_recording_progress on a hand-moved clock and checks the states it stores and the
 * events it sends. The fixture wires the clock, the store and the event recorder into one App. The
 * hold tests run the call on a second thread, because it blocks while dictation is active until
 * the clock moves.
 */
#include <gtest/gtest.h>

#include <thread>

#include "../dictation/dictation_fixture.hpp"
#include "recording_events.hpp"
#include "talmora/desktop/dictation/dictation_flags.hpp"
#include "talmora/desktop/grabacion/recording_job.hpp"

namespace talmora::desktop {
namespace {

using namespace std::chrono_literals;

class RecordingProgressTest : public ::testing::Test {
 protected:
  RecordingProgressTest() {
    test_support::reset_dictation_flags();
    app_.recordings = &recordings_;
    app_.events = &events_;
    app_.clock = &clock_;
    progress_ = {"vista.mp3", 45.0, clock_.now(), {}, std::nullopt};
  }
  // The flags live outside the fixture, and the cancel test ends with capture_running still set,
  // so they are reset on both sides of a test.
  ~RecordingProgressTest() override { test_support::reset_dictation_flags(); }

  Recordings recordings_;
  test_support::RecordingEvents events_{recordings_};
  base::ManualClock clock_;
  App app_;
  ProgressContext progress_;
};

TEST_F(RecordingProgressTest, EtaFromActiveTimeOnlyPastThirtySeconds) {
  clock_.advance(5s);
  // Exactly 30.0 seconds done is not yet enough for an estimate, so eta is null here although
  // total is known.
  ASSERT_TRUE(report_recording_progress(app_, progress_, 30.0));
  clock_.advance(500ms);
  ASSERT_TRUE(report_recording_progress(app_, progress_, 30.5)) << "within a second: no report";
  clock_.advance(4500ms);
  ASSERT_TRUE(report_recording_progress(app_, progress_, 31.0));
  progress_.total.reset();
  clock_.advance(1s);
  ASSERT_TRUE(report_recording_progress(app_, progress_, 40.0));

  auto reports = events_.of("grabacion");
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(
      reports[0],
      R"({"kind":"transcribing","file":"vista.mp3","done":30.0,"total":45.0,"eta":null,"waiting":false})");
  auto state = std::get<recording::Transcribing>(recordings_.recording_state());
  EXPECT_FALSE(state.eta) << "no length stated, no estimate";
  auto second = base::parse_json(reports[1]);
  ASSERT_TRUE(second);
  auto eta = base::json_lookup(*second->as_object(), "eta").value->as_double();
  ASSERT_TRUE(eta);
  // Ten active seconds for 31 done leave 14 × 10 / 31, about 4.5 seconds.
  EXPECT_NEAR(*eta, (45.0 - 31.0) * 10.0 / 31.0, 1e-9);
}

TEST_F(RecordingProgressTest, AHoldWhileDictatingIsReportedAndNotCounted) {
  dictation_flags().dictation_busy = true;
  bool went_on = false;
  std::jthread job([&] { went_on = report_recording_progress(app_, progress_, 31.0); });
  ASSERT_TRUE(clock_.wait_for_waiters(1));
  // Cleared before the clock moves, so the woken thread finds the hold over. Waiting for the
  // waiter first ensures the thread saw the flag set.
  dictation_flags().dictation_busy = false;
  clock_.advance(5min);
  job.join();
  EXPECT_TRUE(went_on);

  auto reports = events_.of("grabacion");
  ASSERT_EQ(reports.size(), 2u) << "the waiting report, then one at once after the hold";
  EXPECT_EQ(
      reports[0],
      R"({"kind":"transcribing","file":"vista.mp3","done":31.0,"total":45.0,"eta":null,"waiting":true})");
  auto state = std::get<recording::Transcribing>(recordings_.recording_state());
  EXPECT_FALSE(state.waiting);
  ASSERT_TRUE(state.eta);
  // Had the hold counted, the estimate would be 14 × 300 / 31, about 135 seconds.
  EXPECT_NEAR(*state.eta, 0.0, 1e-9) << "the five minutes of the hold are not active time";
}

TEST_F(RecordingProgressTest, CancellingDuringAHoldEndsItAtTheNextStep) {
  dictation_flags().capture_running = true;
  bool went_on = true;
  std::jthread job([&] { went_on = report_recording_progress(app_, progress_, 10.0); });
  ASSERT_TRUE(clock_.wait_for_waiters(1));
  cancel_recording(app_);
  // The cancel is noticed only when the waiting step runs out, so the clock must move before the
  // join.
  clock_.advance(kDictationHoldStep);
  job.join();
  EXPECT_FALSE(went_on);
  EXPECT_TRUE(dictation_flags().capture_running) << "the dictation still runs";
}

TEST(CountWords, SplitAtUnicodeWhiteSpace) {
  // The no-break space, line separator and ideographic space each part two words, while leading
  // and trailing blanks add none: 3 + 2.
  Transcript paragraphs = {{std::nullopt, " uno\u00a0dos\u2028tres  ", 0},
                           {std::nullopt, "cuatro\u3000cinco", 1}};
  EXPECT_EQ(count_words(paragraphs), 5u);
  EXPECT_EQ(count_words({}), 0u);
}

}  // namespace
}  // namespace talmora::desktop
