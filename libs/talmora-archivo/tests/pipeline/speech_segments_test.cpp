/*
 * Exercises three steps on made-up input. Speaker turns in seconds become ordered, non-overlapping
 * segments in samples, counted from the window's start, and a segment over the length limit is cut
 * in the middle of its quietest frame. Expected positions are exact sample numbers, so a change in
 * rounding or in the choice of frame fails a test.
 */
#include "talmora/archivo/pipeline/speech_segments.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace talmora::archivo {
namespace {

constexpr std::uint64_t kSec = 16000;

TEST(SegmentsFromTurns, MergeCutAndResume) {
  using Seg = SpeechSegment;
  struct Case {
    const char* name;
    std::vector<SpeakerTurn> turns;
    double offset;
    std::vector<Seg> expected;
  };
  // The window is 600 s, or 9,600,000 samples, in every case. With offset 600 the turn from 599.5
  // to 601 s lies at -0.5 to 1 s, so it is clamped to samples 0 to 16,000.
  const std::uint64_t n = 600 * kSec;
  const Case cases[] = {
      {"one speaker within 1.5 s merges", {{0, 10, 0}, {11, 12, 0}}, 0, {{0u, 0, 12 * kSec}}},
      {"one speaker 2 s apart stays two",
       {{0, 10, 0}, {12, 13, 0}},
       0,
       {{0u, 0, 10 * kSec}, {0u, 12 * kSec, 13 * kSec}}},
      {"an interruption cuts and the first speaker resumes",
       {{0, 10, 0}, {5, 7, 1}},
       0,
       {{0u, 0, 5 * kSec}, {1u, 5 * kSec, 7 * kSec}, {0u, 7 * kSec, 10 * kSec}}},
      {"an overlap running past the end takes over",
       {{0, 10, 0}, {8, 12, 1}},
       0,
       {{0u, 0, 8 * kSec}, {1u, 8 * kSec, 12 * kSec}}},
      {"turns are taken in start order", {{11, 12, 0}, {0, 10, 0}}, 0, {{0u, 0, 12 * kSec}}},
      {"an interruption at the very start leaves no empty segment",
       {{3, 10, 0}, {3, 5, 1}},
       0,
       {{1u, 3 * kSec, 5 * kSec}, {0u, 5 * kSec, 10 * kSec}}},
      {"positions are relative to the window's offset",
       {{599.5, 601, 2}},
       600,
       {{2u, 0, 1 * kSec}}},
      {"turns outside the window give nothing",
       {{500, 599, 0}, {1300, 1400, 1}, {10, 10, 0}},
       600,
       {}},
      {"a turn past the window's end is cut at it", {{590, 700, 0}}, 0, {{0u, 590 * kSec, n}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(segments_from_turns(c.turns, c.offset, n), c.expected) << c.name;
  }
}

TEST(QuietestFrame, EarliestOfTheQuietestAndNeverNaN) {
  std::vector<float> samples(kQuietFrames * kQuietFrameSamples, 0.5f);
  EXPECT_EQ(quietest_frame(std::vector<float>(samples.size(), 0.0f), 0), 0u)
      << "digital silence: the first frame";
  // One zero sample is enough to make a frame quieter than its neighbours. Frames 37 and 90 tie,
  // and the earlier must win; the result is a sample position, not a frame number.
  samples[37 * kQuietFrameSamples + 5] = 0.0f;
  samples[90 * kQuietFrameSamples + 5] = 0.0f;
  EXPECT_EQ(quietest_frame(samples, 0), 37 * kQuietFrameSamples);
  std::vector<float> silent_nan(samples.size(), 0.0f);
  // The NaN rules out frame 0, which would otherwise win the tie, so the answer moves on to frame
  // 1.
  silent_nan[3] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(quietest_frame(silent_nan, 0), kQuietFrameSamples);
}

TEST(CutIntoPieces, NinetySecondsIsOnePieceAndOneSampleMoreIsCut) {
  EXPECT_TRUE(cut_into_pieces({}).empty());
  std::vector<float> segment(kMaxPieceSamples, 0.3f);
  EXPECT_EQ(cut_into_pieces(segment), (std::vector<PieceRange>{{0, kMaxPieceSamples}}));

  segment.push_back(0.3f);
  // The quietest frame is at 80 s.
  std::fill_n(segment.begin() + 80 * kSec, kQuietFrameSamples, 0.0f);
  const std::uint64_t cut = 80 * kSec + kQuietFrameSamples / 2;
  EXPECT_EQ(cut_into_pieces(segment),
            (std::vector<PieceRange>{{0, cut}, {cut, kMaxPieceSamples + 1}}));

  // Without a quiet moment: the first frame of the search, just past 70 s.
  std::vector<float> loud(3 * kMaxPieceSamples, 0.3f);
  // The 270 s are cut at 70.05, 140.1 and 210.15 s, each search counting from the latest cut.
  // After the second cut 129.9 s remain, still over 90; after the third, 59.85 s fit in one piece.
  auto pieces = cut_into_pieces(loud);
  ASSERT_EQ(pieces.size(), 4u);
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].end - pieces[i].start, 70 * kSec + 800);
    EXPECT_EQ(pieces[i].end, pieces[i + 1].start);
  }
  EXPECT_EQ(pieces.back().end, loud.size());
}

}  // namespace
}  // namespace talmora::archivo
