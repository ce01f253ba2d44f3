/*
 * Checks how voice flags, one per 256-sample frame, become ranges of samples: nearby voiced frames
 * are joined, margins are added, ranges that meet are merged and the ends are clipped to the
 * audio. Two tests hand written flags to voiced_ranges_in_frames; the last one starts from samples
 * and goes through a LevelDetector, whose failure must come back as an error.
 */
#include "talmora/nube/cloud/voiced_ranges.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../support/level_detector.hpp"

namespace talmora::nube {
namespace {

using testing::flags;

std::string dots(std::size_t n) {
  return std::string(n, '.');
}

// Margins in samples: 4,800 before the first voiced frame, 8,000 after the last.
SampleRange r(std::uint64_t first_frame, std::uint64_t last_frame) {
  // Nothing is clipped here, so first_frame must be at least 19 (4,864 samples) or the unsigned
  // subtraction wraps. The end is exclusive: r(100, 100) is {20800, 33856}.
  return {256 * first_frame - 4800, 256 * (last_frame + 1) + 8000};
}

// With 50 silent frames the gap is 12,800 samples, exactly 8,000 + 4,800: the first range ends at
// 33,856 where the second starts, and touching ranges merge. One more frame leaves 256 samples
// between them.
TEST(VoicedRanges, GapsAndMarginsDecideWhatIsOneRange) {
  struct Case {
    const char* name;
    std::string pattern;
    double gap;
    std::vector<SampleRange> expected;
  } cases[] = {
      {"no speech", dots(500), 1.5, {}},
      // Gap 0: one silent frame ends a range, but the margins overlap, so they merge.
      {"gap 0, one silent frame", dots(100) + "##.##" + dots(200), 0, {r(100, 104)}},
      {"gap 0, 50 silent frames still merge by their margins",
       dots(100) + "#" + dots(50) + "#" + dots(200),
       0,
       {r(100, 151)}},
      {"gap 0, 51 silent frames part",
       dots(100) + "#" + dots(51) + "#" + dots(200),
       0,
       {r(100, 100), r(152, 152)}},
      // 1.5 s is 24,000 samples: up to 94 silent frames join.
      {"gap 1.5 s, 94 silent frames",
       dots(100) + "#" + dots(94) + "#" + dots(200),
       1.5,
       {r(100, 195)}},
      {"gap 1.5 s, 95 silent frames",
       dots(100) + "#" + dots(95) + "#" + dots(200),
       1.5,
       {r(100, 100), r(196, 196)}},
      {"a negative gap is 0",
       dots(100) + "#" + dots(51) + "#" + dots(200),
       -3,
       {r(100, 100), r(152, 152)}},
      {"three ranges",
       dots(30) + "###" + dots(100) + "#" + dots(100) + "##" + dots(100),
       0.5,
       {r(30, 32), r(133, 133), r(234, 235)}},
  };
  for (const Case& c : cases) {
    FrameFlags f = flags(c.pattern);
    EXPECT_EQ(voiced_ranges_in_frames(f, f.size() * 256, c.gap), c.expected) << c.name;
  }
}

TEST(VoicedRanges, MarginsAreClippedToTheAudio) {
  FrameFlags f = flags("##" + dots(10) + "#");
  // Thirteen frames and five loose samples: the end is clipped to the sample count, not to the
  // last whole frame.
  std::vector<SampleRange> expected{{0, 13 * 256 + 5}};
  EXPECT_EQ(voiced_ranges_in_frames(f, 13 * 256 + 5, 1.5), expected);
}

TEST(VoicedRanges, RunsAFreshPassOverTheSamples) {
  testing::LevelDetector detector;
  std::vector<float> audio = testing::frames(dots(100) + "#" + dots(95) + "#" + dots(200));
  auto ranges = voiced_ranges(detector, audio, 1.5);
  ASSERT_TRUE(ranges);
  EXPECT_EQ(*ranges, (std::vector<SampleRange>{r(100, 100), r(196, 196)}));
  // The detector has already made pass 0, and every pass from 0 on now fails, so the next one
  // does.
  detector.fail_from_pass = 0;
  EXPECT_FALSE(voiced_ranges(detector, audio, 1.5));
}

}  // namespace
}  // namespace talmora::nube
