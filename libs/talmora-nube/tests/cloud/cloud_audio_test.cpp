#include "talmora/nube/cloud/cloud_audio.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../support/level_detector.hpp"

namespace talmora::nube {
namespace {

using testing::frames;
using testing::LevelDetector;

std::string repeat(char c, std::size_t n) {
  return std::string(n, c);
}

TEST(PrepareCloudAudio, SpeechNeedsMoreThanFourVoicedFrames) {
  struct Case {
    std::string pattern;
    bool speech;
  } cases[] = {
      {repeat('.', 400), false},
      {repeat('.', 100) + "####" + repeat('.', 100), false},
      {repeat('.', 100) + "#.#.#.#" + repeat('.', 100), false},
      {repeat('.', 100) + "#####" + repeat('.', 100), true},
      {repeat('.', 100) + "#.#.#.#.#" + repeat('.', 100), true},
      {"", false},
  };
  for (const Case& c : cases) {
    LevelDetector detector;
    std::vector<float> audio = frames(c.pattern);
    auto prepared = prepare_cloud_audio(detector, audio);
    ASSERT_TRUE(prepared) << c.pattern;
    ASSERT_EQ(prepared->has_value(), c.speech) << c.pattern;
    if (c.speech) {
      EXPECT_EQ((*prepared)->chunks.size(), 1u);
    }
  }
}

// 0.3 s (4,800 samples) kept before the first voiced frame and 0.5 s (8,000) after the
// last, clipped to the input.
TEST(PrepareCloudAudio, TrimsToTheSpeechWithItsMargins) {
  struct Case {
    const char* name;
    std::vector<float> audio;
    std::size_t start, end;
  };
  std::vector<float> middle = frames(repeat('.', 100) + repeat('#', 20) + repeat('.', 100));
  std::vector<float> early(16000 * 3, 0.0f);  // speech from sample 1,000 to 2 s
  std::fill(early.begin() + 1000, early.begin() + 32000, 0.7f);
  std::vector<float> late(16000 * 3, 0.0f);  // speech until 0.2 s before the end
  std::fill(late.begin() + 256 * 63, late.end() - 3200, 0.7f);
  Case cases[] = {
      {"middle", middle, 256 * 100 - 4800, 256 * 120 + 8000},
      {"margin clipped at the start", early, 0, 32000 + 8000},
      {"margin clipped at the end", late, 256 * 63 - 4800, late.size()},
  };
  for (const Case& c : cases) {
    LevelDetector detector;
    auto prepared = prepare_cloud_audio(detector, c.audio);
    ASSERT_TRUE(prepared && prepared->has_value()) << c.name;
    const CloudAudio& audio = **prepared;
    ASSERT_EQ(audio.chunks.size(), 1u) << c.name;
    EXPECT_EQ(audio.chunks[0],
              std::vector<float>(c.audio.begin() + static_cast<std::ptrdiff_t>(c.start),
                                 c.audio.begin() + static_cast<std::ptrdiff_t>(c.end)))
        << c.name;
    EXPECT_DOUBLE_EQ(audio.seconds, static_cast<double>(c.end - c.start) / 16000) << c.name;
  }
}

// Voiced from 0 to 110 s, then silent but for three voiced frames at 124 s: the kept
// 124.5 s are cut at the first silent tenth of a second (110 s), and the second piece,
// whose own detector pass finds only three voiced frames, is dropped.
TEST(PrepareCloudAudio, DropsAPieceWithoutSpeechOfItsOwn) {
  std::vector<float> audio(16000 * 126, 0.0f);
  std::fill(audio.begin(), audio.begin() + 16000 * 110, 0.6f);
  std::size_t blip = 16000 * 124;
  std::fill(audio.begin() + static_cast<std::ptrdiff_t>(blip),
            audio.begin() + static_cast<std::ptrdiff_t>(blip + 3 * 256), 0.6f);
  LevelDetector detector;
  auto prepared = prepare_cloud_audio(detector, audio);
  ASSERT_TRUE(prepared && prepared->has_value());
  const CloudAudio& cloud = **prepared;
  ASSERT_EQ(cloud.chunks.size(), 1u);
  EXPECT_EQ(cloud.chunks[0].size(), 16000u * 110 + 800);
  EXPECT_DOUBLE_EQ(cloud.seconds, 110.05);
  EXPECT_EQ(detector.passes, 3);  // the whole input, then one fresh pass per piece
}

TEST(PrepareCloudAudio, AllPiecesWithoutSpeechLeaveAnEmptyList) {
  // Five voiced frames in the whole input, but each piece on its own sees fewer.
  std::vector<float> audio(16000 * 200, 0.0f);
  for (std::size_t at : {0u, 512u, 1024u, 16000u * 130, 16000u * 130 + 512}) {
    std::fill_n(audio.begin() + static_cast<std::ptrdiff_t>(at), 256, 0.6f);
  }
  LevelDetector detector;
  auto prepared = prepare_cloud_audio(detector, audio);
  ASSERT_TRUE(prepared && prepared->has_value());
  EXPECT_TRUE((*prepared)->chunks.empty());
  EXPECT_EQ((*prepared)->seconds, 0.0);
}

// A piece's pass stops once it has seen five voiced frames: the decision is the same.
TEST(PrepareCloudAudio, PiecePassesStopOnceSpeechIsFound) {
  std::vector<float> audio = frames(repeat('#', 2000));
  LevelDetector detector;
  auto prepared = prepare_cloud_audio(detector, audio);
  ASSERT_TRUE(prepared && prepared->has_value());
  EXPECT_EQ((*prepared)->chunks.size(), 1u);
  EXPECT_LT(detector.samples_fed, audio.size() + audio.size() / 10);
}

TEST(PrepareCloudAudio, FramesFromACaptureGiveTheSamePieces) {
  std::vector<float> audio = frames(repeat('.', 300) + repeat('#', 50) + repeat('.', 300));
  LevelDetector detector;
  auto fresh = prepare_cloud_audio(detector, audio);
  ASSERT_TRUE(fresh && fresh->has_value());

  FrameFlags captured = testing::flags(repeat('.', 300) + repeat('#', 50) + repeat('.', 300));
  LevelDetector reused;
  auto from_capture = prepare_cloud_audio(reused, audio, captured);
  ASSERT_TRUE(from_capture && from_capture->has_value());
  EXPECT_EQ((*from_capture)->chunks, (*fresh)->chunks);
  EXPECT_EQ(reused.passes, 1);  // only the piece's own pass

  // Frames of other audio (here, one frame short) are not trusted.
  captured.pop_back();
  LevelDetector mistrusting;
  auto fallback = prepare_cloud_audio(mistrusting, audio, captured);
  ASSERT_TRUE(fallback && fallback->has_value());
  EXPECT_EQ((*fallback)->chunks, (*fresh)->chunks);
  EXPECT_EQ(mistrusting.passes, 2);
}

TEST(PrepareCloudAudio, ADetectorThatFailsIsAnError) {
  std::vector<float> audio = frames(repeat('.', 100) + repeat('#', 50) + repeat('.', 100));
  for (int failing_pass : {0, 1}) {
    LevelDetector detector;
    detector.fail_from_pass = failing_pass;
    auto prepared = prepare_cloud_audio(detector, audio);
    ASSERT_FALSE(prepared) << failing_pass;
    EXPECT_EQ(prepared.error().message, "detector roto");
  }
}

}  // namespace
}  // namespace talmora::nube
