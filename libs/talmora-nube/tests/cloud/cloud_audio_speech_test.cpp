// The preparation with the shipped Silero model, on audio made at test time.
#include <gtest/gtest.h>

#include "../support/audio_fixtures.hpp"
#include "talmora/nube/cloud/cloud_audio.hpp"
#include "talmora/nube/cloud/split_long_audio.hpp"
#include "talmora/nube/cloud/voiced_ranges.hpp"
#include "talmora/nube/vad/silero_voice_detector.hpp"

namespace talmora::nube {
namespace {

using namespace testing;

std::size_t at(double seconds) {
  return static_cast<std::size_t>(seconds * 16000);
}

TEST(CloudAudioSpeech, SilenceAndATonesAreNoVoice) {
  std::vector<float> tones = tone(2, 440);
  append(tones, tone(2, 1000, 0.6f));
  for (const auto& audio : {silence(5), tones, std::vector<float>(300, 0.5f)}) {
    auto prepared = prepare_cloud_audio(audio);
    ASSERT_TRUE(prepared) << prepared.error().message;
    EXPECT_FALSE(prepared->has_value());
  }
}

struct Layout {
  const char* name;
  double lead, gap, tail;  // seconds of silence before, between and after two sentences
  std::size_t chunks;
};

class SpokenLayouts : public ::testing::TestWithParam<Layout> {};

// One sentence, or two with a gap: one piece from 0.3 s before the speech to 0.5 s
// after it; a gap of 2 s stays inside the piece but parts the voiced ranges of 1.5 s.
TEST_P(SpokenLayouts, GivesOnePieceAroundTheSpeech) {
  if (!have_speech_tools()) GTEST_SKIP() << "espeak-ng or sox missing";
  const Layout& l = GetParam();
  auto first = spoken(kSentence);
  auto second = spoken(kSecondSentence);
  ASSERT_TRUE(first && second);
  std::vector<float> audio = silence(l.lead);
  append(audio, *first);
  double first_end = static_cast<double>(audio.size()) / 16000;
  if (l.gap >= 0) {
    append(audio, silence(l.gap));
    append(audio, *second);
  }
  double speech_end = static_cast<double>(audio.size()) / 16000;
  append(audio, silence(l.tail));

  auto prepared = prepare_cloud_audio(audio);
  ASSERT_TRUE(prepared) << prepared.error().message;
  ASSERT_TRUE(prepared->has_value());
  const CloudAudio& cloud = **prepared;
  ASSERT_EQ(cloud.chunks.size(), l.chunks);
  double start = std::max(0.0, l.lead - 0.3);
  double end = speech_end + 0.5;
  EXPECT_NEAR(cloud.seconds, end - start, 0.6);
  EXPECT_EQ(cloud.seconds, static_cast<double>(cloud.chunks[0].size()) / 16000);
  // The piece is the input's own samples, from near 0.3 s before the speech.
  const std::vector<float>& piece = cloud.chunks[0];
  auto sound =
      std::find_if(piece.begin(), piece.end(), [](float x) { return std::abs(x) > 0.01f; });
  ASSERT_LT(sound - piece.begin() + 1000, piece.end() - piece.begin());
  auto found = std::search(audio.begin(), audio.end(), sound, sound + 1000);
  ASSERT_NE(found, audio.end());
  EXPECT_NEAR(static_cast<double>((found - audio.begin()) - (sound - piece.begin())) / 16000, start,
              0.15);

  // The detector fed in 10 ms blocks during the capture gives the same pieces.
  auto detector = default_voice_detector();
  ASSERT_TRUE(detector);
  auto pass = (*detector)->start_pass();
  ASSERT_TRUE(pass);
  for (std::size_t i = 0; i < audio.size(); i += 160) {
    ASSERT_TRUE(
        (*pass)->feed(std::span(audio).subspan(i, std::min<std::size_t>(160, audio.size() - i))));
  }
  auto captured = (*pass)->finish();
  ASSERT_TRUE(captured);
  auto from_capture = prepare_cloud_audio(**detector, audio, *captured);
  ASSERT_TRUE(from_capture && from_capture->has_value());
  EXPECT_EQ((*from_capture)->chunks, cloud.chunks);

  auto ranges = voiced_ranges(audio, 1.5);
  ASSERT_TRUE(ranges);
  if (l.gap >= 2) {
    ASSERT_EQ(ranges->size(), 2u);
    EXPECT_NEAR(static_cast<double>((*ranges)[0].end) / 16000, first_end + 0.5, 0.6);
    EXPECT_NEAR(static_cast<double>((*ranges)[1].start) / 16000, first_end + l.gap - 0.3, 0.15);
  } else {
    EXPECT_EQ(ranges->size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SpokenLayouts,
                         ::testing::Values(Layout{"one sentence", 1.0, -1, 1.5, 1},
                                           Layout{"no lead, short tail", 0.0, -1, 0.2, 1},
                                           Layout{"gap of 2 s", 1.0, 2.0, 1.0, 1},
                                           Layout{"gap of 0.3 s", 0.5, 0.3, 1.0, 1}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

// About 150 s of speech with short pauses: two pieces cut at a pause in the last 30 s
// of the first 120 s, together the whole trimmed speech.
TEST(CloudAudioSpeech, SpeechLongerThan120SecondsIsCutAtAPause) {
  if (!have_speech_tools()) GTEST_SKIP() << "espeak-ng or sox missing";
  std::vector<float> audio = silence(1.0);
  while (audio.size() < at(150)) {
    append(audio, *spoken(kSentence));
    append(audio, silence(0.6));
    append(audio, *spoken(kSecondSentence));
    append(audio, silence(0.4));
  }
  append(audio, silence(1.0));

  auto prepared = prepare_cloud_audio(audio);
  ASSERT_TRUE(prepared) << prepared.error().message;
  ASSERT_TRUE(prepared->has_value());
  const CloudAudio& cloud = **prepared;
  ASSERT_EQ(cloud.chunks.size(), 2u);
  EXPECT_GE(cloud.chunks[0].size(), 1'440'800u);
  EXPECT_LE(cloud.chunks[0].size(), 1'919'200u);
  EXPECT_DOUBLE_EQ(cloud.seconds,
                   static_cast<double>(cloud.chunks[0].size() + cloud.chunks[1].size()) / 16000);
  EXPECT_NEAR(cloud.seconds, static_cast<double>(audio.size()) / 16000 - 2 * 1.0 + 0.8 - 0.4, 0.8);

  // The cut lies in a pause: the tenth of a second around it is near silence.
  std::size_t cut_in_kept = cloud.chunks[0].size();
  float loudest = 0;
  for (std::size_t i = cut_in_kept - 800; i < cut_in_kept + 800; ++i) {
    float x = i < cut_in_kept ? cloud.chunks[0][i] : cloud.chunks[1][i - cut_in_kept];
    loudest = std::max(loudest, std::abs(x));
  }
  EXPECT_LT(loudest, 0.02f);
}

}  // namespace
}  // namespace talmora::nube
