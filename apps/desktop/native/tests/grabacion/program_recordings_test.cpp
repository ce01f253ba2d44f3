/*
 * Checks that the recording commands install their shared state in the App, refuse a summary
 * without a transcript, and render the stored transcript and summary as text.
 */
#include "talmora/desktop/grabacion/program_recordings.hpp"

#include <gtest/gtest.h>

#include "talmora/desktop/grabacion/recordings.hpp"
#include "talmora/desktop/grabacion/transcript_text.hpp"
#include "talmora/desktop/resumen/summary_job.hpp"

namespace talmora::desktop {
namespace {

TEST(ProgramRecordings, CommandsReachTheStateAndTheSummaryIsKeptUnlessCancelled) {
  App app;
  auto commands = make_program_recordings(app);
  ASSERT_NE(app.recordings, nullptr);
  EXPECT_EQ(base::write_json_compact(commands->recording_status_pair()),
            R"([{"kind":"idle"},{"kind":"idle"}])");

  auto refused = commands->start_summary_job({});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, kNoTranscriptText);
  // A refused start must not leave the busy flag set, or no later job could take it.
  EXPECT_FALSE(app.recordings->busy.load());

  app.recordings->transcript.set(Transcript{{0, "Buenos días.", 1}});
  EXPECT_EQ(commands->count_recording_speakers(), 1u);
  auto text = commands->get_recording_text({"transcripcion", {"Juez"}, true});
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "[00:00:01] Juez: Buenos días.");

  // The same object also serves the summary job, and the cast throws if it does not.
  auto& host = dynamic_cast<SummaryHost&>(*commands);
  EXPECT_TRUE(host.store_summary_unless_cancelled("Resumen."));
  host.summary_cancel().store(true);
  // After cancelling, the new text is refused and the stored "Resumen." stays.
  EXPECT_FALSE(host.store_summary_unless_cancelled("Otro."));
  auto summary = commands->get_recording_text({"resumen", {}, false});
  ASSERT_TRUE(summary.ok());
  EXPECT_EQ(*summary, "Resumen.");

  commands.reset();
  // The App's pointer is cleared with its owner, so it does not dangle.
  EXPECT_EQ(app.recordings, nullptr);
}

}  // namespace
}  // namespace talmora::desktop
