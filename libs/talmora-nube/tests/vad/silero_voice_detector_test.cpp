/*
 * Runs the bundled voice model over silence, tones and synthetic speech, and checks where the
 * voiced frames fall and how loading fails. It also checks that a pass gives the same frames in
 * blocks as in one go, and on a used detector as on a new one. Tests that need speech are skipped
 * when the tools are missing. Loading is slow to repeat, so several tests share one detector,
 * while those about loading or reuse load their own.
 */
#include "talmora/nube/vad/silero_voice_detector.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>

#include "../support/audio_fixtures.hpp"
#include "talmora/base/sha256.hpp"
#include "talmora/nube/sherpa/sherpa_library.hpp"

namespace talmora::nube {
namespace {

namespace fs = std::filesystem;
using namespace testing;

const VoiceDetector& detector() {
  // Loaded at the first call and kept until the program ends, so the reference stays valid between
  // tests.
  static auto loaded = default_voice_detector();
  if (!loaded) ADD_FAILURE() << loaded.error().message;
  return **loaded;
}

// With no voiced frame this is f.size(), one past the last frame.
std::size_t first_voiced(const FrameFlags& f) {
  return static_cast<std::size_t>(std::find(f.begin(), f.end(), true) - f.begin());
}
std::size_t last_voiced(const FrameFlags& f) {
  auto it = std::find(f.rbegin(), f.rend(), true);
  // For silent, voiced, silent, `it` is one step from rbegin, so rend - it is 2 and the index is
  // 1. With no voiced frame the result wraps; the + 1 in the test below turns it into 0, which
  // fails the lower bound there.
  return static_cast<std::size_t>(f.rend() - it) - 1;
}
// Start time of a frame, 16 ms each: frame 63 starts at 1.008 s. Pass the index plus one to get
// its end.
double seconds(std::size_t frame) {
  return static_cast<double>(frame) * 256 / 16000;
}

TEST(SileroVoiceDetector, LoadsTheShippedModelWithTheExpectedLibrary) {
  EXPECT_TRUE(check_sherpa_library());
  ModelFile model = SileroVoiceDetector::bundled_model();
  EXPECT_EQ(model.path.filename(), "silero_vad_v5.onnx");
  EXPECT_TRUE(fs::exists(model.path)) << model.path;
  auto loaded = SileroVoiceDetector::load(model);
  EXPECT_TRUE(loaded) << loaded.error().message;
}

// A file that is not a model never reaches the library unverified, and one that passes
// our check but does not load is an error, not the end of the program.
TEST(SileroVoiceDetector, DamagedOrMissingModelsAreErrors) {
  std::string tmpl = (fs::temp_directory_path() / "nube-vad-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(tmpl.data()));
  fs::path dir = tmpl;
  const std::string garbage = "esto no es un modelo ONNX";
  std::ofstream(dir / "silero_vad_v5.onnx", std::ios::binary) << garbage;

  ModelFile shipped = SileroVoiceDetector::bundled_model();
  ModelFile missing = shipped;
  missing.path = dir / "otro.onnx";
  // Keeps the shipped size and hash over other contents, so the check of the file must refuse it.
  ModelFile damaged = shipped;
  damaged.path = dir / "silero_vad_v5.onnx";
  // Size and hash are those of the garbage itself, so the file passes the check and the refusal
  // has to come from loading it.
  ModelFile unloadable = damaged;
  unloadable.size = garbage.size();
  unloadable.sha256_hex = base::to_hex(base::sha256(garbage));

  struct Case {
    const char* name;
    ModelFile model;
    const char* message;
  } cases[] = {
      {"missing", missing, "Falta el modelo de detección de voz"},
      {"damaged", damaged, "está dañado"},
      {"not a model", unloadable, "No se pudo cargar el modelo de detección de voz"},
  };
  for (const Case& c : cases) {
    auto loaded = SileroVoiceDetector::load(c.model);
    ASSERT_FALSE(loaded) << c.name;
    EXPECT_NE(loaded.error().message.find(c.message), std::string::npos)
        << c.name << ": " << loaded.error().message;
  }
  fs::remove_all(dir);
}

TEST(SileroVoiceDetector, SilenceAndAToneAreNotSpeech) {
  for (const auto& audio : {silence(3), tone(3, 440), tone(3, 1000, 0.05f)}) {
    auto flags = classify_frames(detector(), audio);
    ASSERT_TRUE(flags) << flags.error().message;
    // Three seconds are 48,000 samples, or 187.5 frames: the half frame gets no flag.
    EXPECT_EQ(flags->size(), audio.size() / 256);
    EXPECT_EQ(std::count(flags->begin(), flags->end(), true), 0);
  }
}

TEST(SileroVoiceDetector, FindsSpokenSpanishWhereItIs) {
  if (!have_speech_tools()) GTEST_SKIP() << "espeak-ng or sox missing";
  auto speech = spoken(kSentence);
  ASSERT_TRUE(speech);
  std::vector<float> audio = silence(1.0);
  append(audio, *speech);
  append(audio, silence(1.5));
  // One frame and a bit more at the end, which is not fed.
  append(audio, std::vector<float>(300, 0.0f));

  auto flags = classify_frames(detector(), audio);
  ASSERT_TRUE(flags) << flags.error().message;
  ASSERT_EQ(flags->size(), audio.size() / 256);
  // The speech starts after one second of silence, so its end is that second plus its own length.
  double speech_end = 1.0 + static_cast<double>(speech->size()) / 16000;
  EXPECT_NEAR(seconds(first_voiced(*flags)), 1.0, 0.15);
  EXPECT_LE(seconds(last_voiced(*flags) + 1), speech_end + 0.2);
  EXPECT_GE(seconds(last_voiced(*flags) + 1), speech_end - 0.6);
  // More than 100 frames is over 1.6 s of voice, so a few stray flags near both ends would not be
  // enough.
  EXPECT_GT(std::count(flags->begin(), flags->end(), true), 100);
}

// Fed in blocks while a capture runs, a pass gives the same frames as over the whole.
TEST(SileroVoiceDetector, BlocksGiveTheSameFramesAsOneWholePass) {
  if (!have_speech_tools()) GTEST_SKIP() << "espeak-ng or sox missing";
  std::vector<float> audio = silence(0.5);
  append(audio, *spoken(kSecondSentence));
  append(audio, silence(0.77));

  auto whole = classify_frames(detector(), audio);
  ASSERT_TRUE(whole);
  auto pass = detector().start_pass();
  ASSERT_TRUE(pass);
  // 1,234 is no multiple of 256, so blocks end inside frames and the pass has to carry the rest
  // over to the next one.
  for (std::size_t at = 0; at < audio.size(); at += 1234) {
    ASSERT_TRUE((*pass)->feed(
        std::span(audio).subspan(at, std::min<std::size_t>(1234, audio.size() - at))));
    const FrameFlags& decided = (*pass)->decided();
    // Checked first because std::equal reads as many flags from `whole` as `decided` has.
    // Comparing after every block also shows that a flag already given out matches the final one.
    ASSERT_LE(decided.size(), whole->size());
    EXPECT_TRUE(std::equal(decided.begin(), decided.end(), whole->begin()));
  }
  auto blocks = (*pass)->finish();
  ASSERT_TRUE(blocks);
  EXPECT_EQ(*blocks, *whole);
  // A pass can be finished only once; a second call is an error.
  EXPECT_FALSE((*pass)->finish());
}

// Passes reuse the library's detectors: one that ran over speech, even one dropped in
// the middle of speech, starts the next pass as a new one would.
TEST(SileroVoiceDetector, AReusedDetectorStartsAfresh) {
  if (!have_speech_tools()) GTEST_SKIP() << "espeak-ng or sox missing";
  std::vector<float> first = *spoken(kSentence);
  std::vector<float> second = silence(0.3);
  append(second, *spoken(kSecondSentence));
  append(second, silence(0.5));

  // The reference comes from a detector that has run nothing else, so no earlier audio can have
  // shaped it.
  auto fresh = SileroVoiceDetector::load(SileroVoiceDetector::bundled_model());
  ASSERT_TRUE(fresh);
  auto expected = classify_frames(**fresh, second);
  ASSERT_TRUE(expected);

  auto used = SileroVoiceDetector::load(SileroVoiceDetector::bundled_model());
  ASSERT_TRUE(used);
  ASSERT_TRUE(classify_frames(**used, first));
  {
    // Fed half of the speech and destroyed at the end of this block without finish(), so whatever
    // state it built up is left in the middle of a sentence.
    auto dropped = (*used)->start_pass();
    ASSERT_TRUE(dropped);
    ASSERT_TRUE((*dropped)->feed(std::span(first).first(first.size() / 2)));
  }
  // The first round follows the dropped pass, the second a complete one over the same audio; both
  // must match the new detector.
  for (int i = 0; i < 2; ++i) {
    auto again = classify_frames(**used, second);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *expected) << i;
  }
}

}  // namespace
}  // namespace talmora::nube
