/*
 * Drives the transcription pipeline from samples to paragraphs with a level-based detector,
 * scripted speaker turns and a scripted cloud. feed_pipeline stores samples and works through a
 * window once enough are pending; finish_pipeline takes the pipeline over and handles the
 * remainder unless told that work was stopped. The fakes record what they receive, so the tests
 * can check window cuts, chunks sent and progress calls as well as the outcome. A test must set
 * its scripts before the feed or finish that uses them, and the recorded vectors must outlive the
 * pipeline.
 */
#include "talmora/archivo/pipeline/transcription_pipeline.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "support/level_detector.hpp"

namespace talmora::archivo {
namespace {

constexpr std::size_t kSamplesPerSecond = 16000;
using nube::testing::LevelDetector;

// Speaker turns scripted per window; records the windows it was given.
class FakeSpeakers final : public SpeakerSource {
 public:
  struct Window {
    std::size_t samples;
    double offset;
  };
  std::deque<std::vector<SpeakerTurn>> turns;
  std::size_t known = 0;
  std::vector<unsigned> final_numbers;
  // The pipeline owns this object through a unique_ptr, so a test cannot reach it after handing it
  // over. Records therefore go to vectors the test owns; null means nothing is recorded.
  std::vector<Window>* windows = nullptr;
  std::vector<std::optional<double>>* first_appearance = nullptr;

  std::vector<SpeakerTurn> diarize(std::span<const float> window, double offset) override {
    if (windows) windows->push_back({window.size(), offset});
    if (turns.empty()) return {};
    auto next = std::move(turns.front());
    turns.pop_front();
    return next;
  }
  std::size_t known_speakers() const override { return known; }
  // The argument holds one entry per known speaker: the time of the first paragraph, or nothing if
  // the speaker had none. The result gives the final number at the same index.
  std::vector<unsigned> cluster(std::span<const std::optional<double>> first) const override {
    if (first_appearance) first_appearance->assign(first.begin(), first.end());
    return final_numbers;
  }
};

// Answers the chunks in order from a script (none stops); records their lengths.
struct RecordingCloud {
  // An empty optional in the script stands for a failed request, while an empty string is a
  // successful answer without text. Once the script runs out, the answer is "?", so an unexpected
  // extra chunk shows up as a paragraph.
  std::deque<std::optional<std::string>> answers;
  std::vector<std::size_t> chunks;
  std::vector<double> progress;
  std::size_t stop_progress_at = SIZE_MAX;  // the progress call (0-based) that says stop

  // The callbacks hold a pointer to this object, so it must stay in place and alive while they are
  // in use.
  PipelineCallbacks callbacks() {
    return {[this](double seconds) {
              progress.push_back(seconds);
              // The size is taken after the push, so size - 1 is the 0-based number of this call.
              // The default SIZE_MAX lets them all go on.
              return progress.size() - 1 != stop_progress_at;
            },
            [this](std::span<const float> chunk) -> std::optional<std::string> {
              chunks.push_back(chunk.size());
              if (answers.empty()) return std::string("?");
              auto answer = std::move(answers.front());
              answers.pop_front();
              return answer;
            }};
  }
};

// Audio described as stretches: value (0.6 is speech to the level detector, 0.3 a
// quiet noise, 0 silence) and length in seconds.
std::vector<float> audio(std::initializer_list<std::pair<float, double>> parts) {
  std::vector<float> out;
  for (auto [value, seconds] : parts)
    out.insert(out.end(), static_cast<std::size_t>(seconds * kSamplesPerSecond), value);
  return out;
}

std::vector<std::string> texts(const std::vector<TranscriptParagraph>& paragraphs) {
  std::vector<std::string> out;
  for (const auto& p : paragraphs) out.push_back(p.text);
  return out;
}

class PipelineTest : public ::testing::Test {
 protected:
  // A pipeline whose speaker stand-in only records the windows it is given.
  TranscriptionPipeline pipeline_recording(std::vector<FakeSpeakers::Window>& windows) {
    auto speakers = std::make_unique<FakeSpeakers>();
    speakers->windows = &windows;
    return new_pipeline(detector_, std::move(speakers));
  }

  // Shared with the pipeline, so a test can still change the detector's behaviour through its own
  // pointer. The test framework builds a new fixture for each test, so no script or record carries
  // over.
  std::shared_ptr<LevelDetector> detector_ = std::make_shared<LevelDetector>();
  RecordingCloud cloud_;
};

TEST_F(PipelineTest, TwentyFiveMinutesAreThreeWindowsCutAtTheQuietestFrame) {
  std::vector<FakeSpeakers::Window> windows;
  auto pipeline = pipeline_recording(windows);
  auto cb = cloud_.callbacks();

  // Quiet noise throughout, with one silent frame at 605 s and one 610 s after the
  // first cut: each window ends in the middle of its silent frame.
  const std::size_t total = 25 * 60 * kSamplesPerSecond;
  const std::size_t first_cut = 605 * kSamplesPerSecond + 800;
  // Counted from the first cut, not from a round second of the recording, because the search
  // frames are laid out from the window's start. At 1215 s sharp the silence would lie 609.95 s
  // into the window and straddle two frames.
  const std::size_t second_quiet = first_cut + 610 * kSamplesPerSecond;
  const std::size_t second_window = 610 * kSamplesPerSecond + 800;
  std::vector<float> block(kSamplesPerSecond);
  for (std::size_t at = 0; at < total; at += kSamplesPerSecond) {
    for (std::size_t i = 0; i < kSamplesPerSecond; ++i) {
      std::size_t x = at + i;
      bool silent = (x >= 605 * kSamplesPerSecond && x < 605 * kSamplesPerSecond + 1600) ||
                    (x >= second_quiet && x < second_quiet + 1600);
      block[i] = silent ? 0.0f : 0.3f;
    }
    ASSERT_TRUE(feed_pipeline(pipeline, block, cb));
    // Feeding must cut as soon as a full window is pending; otherwise the buffer would grow with
    // the length of the recording.
    ASSERT_LT(pipeline.pending.size(), kWindowSamples);
  }
  auto outcome = finish_pipeline(std::move(pipeline), cb, false);

  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(windows[0].samples, first_cut);
  EXPECT_EQ(windows[0].offset, 0.0);
  EXPECT_EQ(windows[1].samples, second_window);
  EXPECT_DOUBLE_EQ(windows[1].offset, first_cut / 16000.0);
  // The remainder comes from finish_pipeline: 24,000,000 - 9,680,800 - 9,760,800 = 4,558,400
  // samples, or 284.9 s, starting at 1215.1 s.
  EXPECT_EQ(windows[2].samples, total - first_cut - second_window);
  EXPECT_DOUBLE_EQ(windows[2].offset, (first_cut + second_window) / 16000.0);
  EXPECT_DOUBLE_EQ(outcome.done, 1500.0);
  EXPECT_TRUE(outcome.paragraphs.empty());
  EXPECT_TRUE(cloud_.chunks.empty());
}

TEST_F(PipelineTest, DigitalSilenceIsCutAtTheFirstCandidate) {
  std::vector<FakeSpeakers::Window> windows;
  auto pipeline = pipeline_recording(windows);
  auto cb = cloud_.callbacks();
  ASSERT_TRUE(feed_pipeline(pipeline, std::vector<float>(kWindowSamples, 0.0f), cb));
  ASSERT_EQ(windows.size(), 1u);
  // All candidate frames tie at zero, so the first one, at 600 s, wins, and the cut falls in its
  // middle: 9,600,000 + 800.
  EXPECT_EQ(windows[0].samples, 9'600'800u);
  EXPECT_EQ(pipeline.pending.size(), kWindowSamples - 9'600'800u);
}

TEST_F(PipelineTest, SpeechRangesBecomeParagraphsWithTheirStart) {
  auto pipeline = new_pipeline(detector_, nullptr);
  cloud_.answers = {"  uno ", "", "tres"};
  auto cb = cloud_.callbacks();
  // These 30 s are less than a window, so feeding only stores them and the detector and the cloud
  // are used in finish_pipeline. Speech lies at 10, 17 and 24 s.
  ASSERT_TRUE(feed_pipeline(
      pipeline, audio({{0, 10}, {0.6f, 2}, {0, 5}, {0.6f, 2}, {0, 5}, {0.6f, 2}, {0, 4}}), cb));
  auto outcome = finish_pipeline(std::move(pipeline), cb, false);

  // A blank answer makes no paragraph; the stretches start 0.3 s before the speech.
  ASSERT_EQ(texts(outcome.paragraphs), (std::vector<std::string>{"  uno ", "tres"}));
  EXPECT_DOUBLE_EQ(outcome.paragraphs[0].start, 9.7);
  EXPECT_DOUBLE_EQ(outcome.paragraphs[1].start, 23.7);
  EXPECT_FALSE(outcome.paragraphs[0].speaker);
  EXPECT_EQ(cloud_.chunks.size(), 3u);
  EXPECT_DOUBLE_EQ(outcome.done, 30.0);
}

TEST_F(PipelineTest, ACloudFailureInTheSecondWindowKeepsWhatCameBefore) {
  auto speakers = std::make_unique<FakeSpeakers>();
  speakers->known = 1;
  speakers->final_numbers = {0};
  // Turn times count from the start of the recording, not of the window, so the second list starts
  // at 700 although its window begins at 600.05 s.
  speakers->turns = {{{10, 12, 0}}, {{700, 702, 0}, {800, 802, 0}}};
  auto pipeline = new_pipeline(detector_, std::move(speakers));
  cloud_.answers = {"uno", "dos", std::nullopt, "nunca"};
  auto cb = cloud_.callbacks();
  // Window one: speech at 10 s, digital silence at the cut (600.05 s). Window two:
  // speech at 700 s, then at 800 s where the service fails.
  auto samples = audio({{0, 10}, {0.6f, 2}, {0, 688}, {0.6f, 2}, {0, 98}, {0.6f, 2}, {0, 100}});
  bool go_on = feed_pipeline(pipeline, samples, cb);
  EXPECT_TRUE(go_on) << "the second window is still pending";
  auto outcome = finish_pipeline(std::move(pipeline), cb, !go_on);

  EXPECT_EQ(texts(outcome.paragraphs), (std::vector<std::string>{"uno", "dos"}));
  // Only a completed window moves this forward. The paragraph at 700 s is kept although its window
  // failed at 800 s, so paragraphs can reach beyond the done mark.
  EXPECT_DOUBLE_EQ(outcome.done, 600.05);
  EXPECT_EQ(cloud_.chunks.size(), 3u) << "nothing is sent after the failure";
}

TEST_F(PipelineTest, AStopFromProgressSendsNothingMore) {
  auto pipeline = new_pipeline(detector_, nullptr);
  cloud_.answers = {"uno", "dos"};
  // Progress is asked before a piece is sent, so refusing call 2 leaves the second piece unsent
  // and "dos" unused.
  cloud_.stop_progress_at = 2;  // window start, first piece, second piece
  auto cb = cloud_.callbacks();
  EXPECT_TRUE(feed_pipeline(pipeline, audio({{0.6f, 2}, {0, 5}, {0.6f, 2}}), cb));
  auto outcome = finish_pipeline(std::move(pipeline), cb, false);
  EXPECT_EQ(texts(outcome.paragraphs), std::vector<std::string>{"uno"});
  EXPECT_EQ(cloud_.chunks.size(), 1u);
  EXPECT_EQ(outcome.done, 0.0) << "the interrupted window does not count as done";
}

TEST_F(PipelineTest, FinishingAfterAStopTranscribesNothingPending) {
  auto pipeline = new_pipeline(detector_, nullptr);
  auto cb = cloud_.callbacks();
  ASSERT_TRUE(feed_pipeline(pipeline, audio({{0.6f, 3}}), cb));
  // The last argument says the work was stopped, so the 3 s of pending speech are dropped without
  // even a progress call.
  auto outcome = finish_pipeline(std::move(pipeline), cb, true);
  EXPECT_TRUE(cloud_.chunks.empty());
  EXPECT_TRUE(cloud_.progress.empty());
  EXPECT_EQ(outcome.done, 0.0);
}

TEST_F(PipelineTest, SpeakersAreRenumberedInOrderOfFirstAppearance) {
  std::vector<std::optional<double>> first;
  auto speakers = std::make_unique<FakeSpeakers>();
  speakers->first_appearance = &first;
  speakers->known = 3;
  // Index is the speaker's number in the turns: 0 becomes 1, while 1 and 2 both become 0, so two
  // voices may be merged into one.
  speakers->final_numbers = {1, 0, 0};
  // Speaker 2 speaks over silence (a piece without speech: nothing sent); speaker 3 is
  // beyond the known speakers.
  speakers->turns = {{{1, 4, 1}, {6, 9, 0}, {12, 14, 3}, {20, 24, 2}, {26, 28, 1}}};
  auto pipeline = new_pipeline(detector_, std::move(speakers));
  cloud_.answers = {"a", "b", "c", "d"};
  auto cb = cloud_.callbacks();
  ASSERT_TRUE(feed_pipeline(pipeline, audio({{0.6f, 20}, {0, 5}, {0.6f, 5}}), cb));
  auto outcome = finish_pipeline(std::move(pipeline), cb, false);

  // Speaker 0 is first heard at 6 s and speaker 1 at 1 s. Speaker 2 has no time because the turn
  // from 20 to 24 s lies in the silence and yields no paragraph.
  EXPECT_EQ(first, (std::vector<std::optional<double>>{6.0, 1.0, std::nullopt}));
  ASSERT_EQ(texts(outcome.paragraphs), (std::vector<std::string>{"a", "b", "c", "d"}));
  std::vector<std::optional<uint64_t>> numbers;
  for (const auto& p : outcome.paragraphs) numbers.push_back(p.speaker);
  // The turns behind the four paragraphs belong to speakers 1, 0, 3 and 1. Mapped through the
  // final numbers they give 0, 1, none and 0; speaker 3 keeps its text but gets no number.
  EXPECT_EQ(numbers, (std::vector<std::optional<uint64_t>>{0, 1, std::nullopt, 0}));
  EXPECT_DOUBLE_EQ(outcome.paragraphs[2].start, 12.0);
  EXPECT_EQ(cloud_.chunks.size(), 4u);
}

TEST_F(PipelineTest, AFailingDetectorStopsTheWorkWithItsError) {
  detector_->fail_from_pass = 0;
  auto pipeline = new_pipeline(detector_, nullptr);
  auto cb = cloud_.callbacks();
  // Feeding succeeds because 3 s do not fill a window; the detector first runs, and fails, in
  // finish_pipeline.
  ASSERT_TRUE(feed_pipeline(pipeline, audio({{0.6f, 3}}), cb));
  auto outcome = finish_pipeline(std::move(pipeline), cb, false);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->message, "detector roto");
  EXPECT_TRUE(cloud_.chunks.empty());
}

TEST(AddParagraph, JoinsNonBlankTextsWithOneSpace) {
  TranscriptionPipeline pipeline;
  add_paragraph(pipeline, 1.5, 2u, {"hola", "mundo"});
  add_paragraph(pipeline, 2.0, std::nullopt, {});
  // A no-break space counts as blank too, so this call adds nothing, just like the empty list
  // before it.
  add_paragraph(pipeline, 3.0, std::nullopt, {" ", "\u00a0"});
  ASSERT_EQ(pipeline.paragraphs.size(), 1u);
  EXPECT_EQ(pipeline.paragraphs[0], (TranscriptParagraph{2u, "hola mundo", 1.5}));
}

}  // namespace
}  // namespace talmora::archivo
