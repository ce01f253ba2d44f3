/*
 * Runs the real diarizer from end to end on small models that a Python script generates once for
 * the whole suite. Each test synthesises windows of pure tones, passes them through diarize() with
 * the window's offset, and compares the turns and the list of known speakers. That list lives in
 * the Diarizer and grows from window to window, so the order of diarize() calls matters, and
 * cluster_speakers() comes after them. The last test feeds damaged models and bad settings to
 * new_diarizer() and expects errors.
 */
#include "talmora/archivo/diarize/diarizer.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "talmora/base/sha256.hpp"

namespace talmora::archivo {
namespace {

namespace fs = std::filesystem;

// The synthetic models hear pure tones: 400 Hz, 1600 Hz and 3600 Hz are three voices.
struct Tone {
  double frequency;
  // Seconds from the start of the window, not of the recording.
  double from;
  double to;
};

// Samples are 16 kHz and stay at zero, meaning silence, outside the parts. In an 8 s window of
// 128,000 samples, {400, 0.5, 2.5} fills samples 8000 to 39999. A part has to end within
// `seconds`, since the index is not checked, and where parts overlap the later one replaces the
// earlier.
std::vector<float> tones(double seconds, std::initializer_list<Tone> parts) {
  std::vector<float> out(static_cast<std::size_t>(seconds * 16000));
  for (const Tone& t : parts) {
    for (auto i = static_cast<std::size_t>(t.from * 16000);
         i < static_cast<std::size_t>(t.to * 16000); ++i) {
      out[i] = static_cast<float>(
          0.3 * std::sin(2 * M_PI * t.frequency * static_cast<double>(i) / 16000));
    }
  }
  return out;
}

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class DiarizerTest : public ::testing::Test {
 protected:
  // Runs once before the first test, because generating the models starts a Python process. The
  // process id in the folder name keeps test binaries running at the same time apart.
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("talmora-speaker-models-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const std::string cmd =
        std::string(TALMORA_PYTHON) + " '" + TALMORA_MODEL_SCRIPT + "' '" + dir_.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // A model file as the component list would describe it.
  static nube::ModelFile listed(const std::string& name) {
    const fs::path p = dir_ / name;
    // Size and digest come from the bytes on disk, so the entry agrees with its file; tests that
    // want a mismatch alter a copy of it.
    const std::string bytes = read_bytes(p);
    return nube::ModelFile{"hablantes", p, bytes.size(), base::to_hex(base::sha256(bytes))};
  }
  static nube::ModelFile write_listed(const std::string& name, const std::string& bytes) {
    // The stream closes at the end of this statement, before listed() reads the file back to
    // compute its digest.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return listed(name);
  }

  static Diarizer make(DiarizerOptions options = {}) {
    auto d = new_diarizer(listed("segmentacion.onnx"), listed("huella.onnx"), options);
    EXPECT_TRUE(d.ok()) << d.error().message;
    return std::move(d).value();
  }

  // Static because the suite-level setup and the helpers that use it have no test object.
  static inline fs::path dir_;
};

void expect_turns(const std::vector<SpeakerTurn>& turns, const std::vector<SpeakerTurn>& expected) {
  // Stops before the loop can index past the shorter list. ASSERT leaves just this helper, and the
  // calling test goes on.
  ASSERT_EQ(turns.size(), expected.size());
  for (std::size_t i = 0; i < turns.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(turns[i].start, expected[i].start, 0.05);
    EXPECT_NEAR(turns[i].end, expected[i].end, 0.05);
    EXPECT_EQ(turns[i].speaker, expected[i].speaker);
  }
}

TEST_F(DiarizerTest, TwoVoicesKeepTheirNumbersAcrossWindows) {
  Diarizer d = make();
  auto first = diarize(d, tones(8, {{400, 0.5, 2.5}, {1600, 3.0, 5.0}, {400, 5.5, 7.0}}), 0.0);
  expect_turns(first, {{0.5, 2.5, 0}, {3.0, 5.0, 1}, {5.5, 7.0, 0}});
  // In the next window the library may number its labels the other way round; the voice
  // prints keep each voice on its known speaker.
  auto second = diarize(d, tones(8, {{1600, 0.5, 3.0}, {400, 3.5, 5.5}}), 8.0);
  // Turns are in recording time: the tone at 0.5 s in a window that starts at 8.0 s begins at 8.5
  // s. The 1600 Hz voice speaks first here and still keeps number 1.
  expect_turns(second, {{8.5, 11.0, 1}, {11.5, 13.5, 0}});
  ASSERT_EQ(d.known().size(), 2u);
  EXPECT_NEAR(d.known()[0].seconds, 2.0 + 1.5 + 2.0, 0.1);
  EXPECT_NEAR(d.known()[1].seconds, 2.0 + 2.5, 0.1);
  EXPECT_EQ(d.known()[0].voice_print.size(), static_cast<std::size_t>(d.dimension()));

  // The voice that speaks first in the transcript gets number 0.
  const std::vector<std::optional<double>> first_paragraphs = {0.5, 3.0};
  // Entry i is the first paragraph of known speaker i, and the result gives that speaker's final
  // number. With {3.0, 0.5} speaker 1 is heard first and becomes 0, hence {1, 0} below.
  EXPECT_EQ(cluster_speakers(d, first_paragraphs), (std::vector<unsigned>{0, 1}));
  const std::vector<std::optional<double>> other_way = {3.0, 0.5};
  EXPECT_EQ(cluster_speakers(d, other_way), (std::vector<unsigned>{1, 0}));
}

TEST_F(DiarizerTest, ThreeVoicesByThresholdOrHeldToAGivenCount) {
  // The voices speak for 3.0, 2.5 and 2.0 s, so the 3600 Hz one has the least speech.
  const auto window = tones(10, {{400, 0.5, 3.5}, {1600, 4.0, 6.5}, {3600, 7.0, 9.0}});
  {
    Diarizer d = make();
    expect_turns(diarize(d, window, 0.0), {{0.5, 3.5, 0}, {4.0, 6.5, 1}, {7.0, 9.0, 2}});
    EXPECT_EQ(d.known().size(), 3u);
  }
  {
    // With two speakers asked for, the voice with least speech joins its closest voice.
    DiarizerOptions two;
    two.speaker_count = 2;
    Diarizer d = make(two);
    auto turns = diarize(d, window, 0.0);
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_EQ(turns[0].speaker, 0u);
    EXPECT_EQ(turns[1].speaker, 1u);
    // Which of the two voices is closer is left open; the turn just may not carry a third number.
    EXPECT_LT(turns[2].speaker, 2u);
    EXPECT_EQ(d.known().size(), 2u);
  }
}

TEST_F(DiarizerTest, WindowsWithoutSpeechGiveNoTurns) {
  Diarizer d = make();
  EXPECT_TRUE(diarize(d, tones(4, {}), 0.0).empty());
  // An empty window, such as one with no samples left, has to be accepted like a silent one.
  EXPECT_TRUE(diarize(d, {}, 4.0).empty());
  EXPECT_TRUE(d.known().empty());
  EXPECT_TRUE(cluster_speakers(d, {}).empty());
}

TEST_F(DiarizerTest, BadModelsAndSettingsAreErrorsNotExits) {
  const std::string segmentation = read_bytes(dir_ / "segmentacion.onnx");
  const nube::ModelFile good_segmentation = listed("segmentacion.onnx");
  const nube::ModelFile good_voice = listed("huella.onnx");
  nube::ModelFile wrong_digest = good_segmentation;
  // Swaps the first hex digit for a different one, so the digest is still well formed but can no
  // longer match.
  wrong_digest.sha256_hex[0] = wrong_digest.sha256_hex[0] == '0' ? '1' : '0';
  nube::ModelFile wrong_size = good_voice;
  wrong_size.size += 1;
  nube::ModelFile missing = good_voice;
  missing.path = dir_ / "no_existe.onnx";

  struct Case {
    const char* name;
    nube::ModelFile segmentation;
    nube::ModelFile voice_print;
  };
  // Files listed with their own digest reach the checks that the library would otherwise
  // fail by ending the process.
  const Case cases[] = {
      {"segmentation cut short", write_listed("cortado.onnx", segmentation.substr(0, 5000)),
       good_voice},
      {"voice print not a model", good_segmentation,
       write_listed("texto.onnx", "no soy un modelo\n")},
      {"segmentation without metadata", listed("segmentacion_sin_metadatos.onnx"), good_voice},
      {"voice print without metadata", good_segmentation, listed("huella_sin_metadatos.onnx")},
      {"models swapped", good_voice, good_segmentation},
      {"digest differs from the list", wrong_digest, good_voice},
      {"size differs from the list", good_segmentation, wrong_size},
      {"missing file", good_segmentation, missing},
  };
  for (const Case& c : cases) {
    auto d = new_diarizer(c.segmentation, c.voice_print, {});
    // The case name is printed because all of these failures share one message, whichever model
    // caused them.
    ASSERT_FALSE(d.ok()) << c.name;
    EXPECT_EQ(d.error().message, "sherpa-onnx rejected the diarization models") << c.name;
  }

  struct Setting {
    const char* name;
    DiarizerOptions options;
  };
  // Starts from the defaults and changes one field, so a refusal can be put down to that field.
  auto with = [](auto change) {
    DiarizerOptions o;
    change(o);
    return o;
  };
  // NaN compares false with every number, so a check written as value <= 0 would let it through;
  // two rows guard against that.
  const Setting settings[] = {
      {"no threads", with([](DiarizerOptions& o) { o.threads = 0; })},
      {"zero threshold (the library's default)",
       with([](DiarizerOptions& o) { o.cluster_threshold = 0; })},
      {"negative threshold", with([](DiarizerOptions& o) { o.cluster_threshold = -1; })},
      {"NaN threshold", with([](DiarizerOptions& o) { o.cluster_threshold = NAN; })},
      {"NaN match threshold", with([](DiarizerOptions& o) { o.match_threshold = NAN; })},
  };
  for (const Setting& s : settings) {
    EXPECT_FALSE(new_diarizer(good_segmentation, good_voice, s.options).ok()) << s.name;
  }
}

}  // namespace
}  // namespace talmora::archivo
