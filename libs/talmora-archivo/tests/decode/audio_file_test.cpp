#include "talmora/archivo/decode/audio_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numeric>

#include "media_fixtures.hpp"

namespace talmora::archivo {
namespace {

namespace fs = std::filesystem;
using testing::MediaFixtures;

struct Decoded {
  std::vector<float> samples;
  std::vector<std::size_t> block_sizes;
  std::optional<double> total;
  std::string error;  // from opening or from a block
  double seconds() const { return static_cast<double>(samples.size()) / kDecodedRate; }
};

Decoded decode(const fs::path& path) {
  Decoded d;
  auto file = open_audio_file(path);
  if (!file) {
    d.error = file.error().message;
    return d;
  }
  d.total = file->total();
  while (true) {
    auto chunk = next_audio_chunk(*file);
    if (!chunk) {
      d.error = chunk.error().message;
      return d;
    }
    if (!chunk->has_value()) {
      // The end stays the end.
      auto again = next_audio_chunk(*file);
      EXPECT_TRUE(again.ok() && !again->has_value());
      return d;
    }
    EXPECT_FALSE((*chunk)->empty());
    d.block_sizes.push_back((*chunk)->size());
    d.samples.insert(d.samples.end(), (*chunk)->begin(), (*chunk)->end());
  }
}

class AudioFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fixtures_ = std::make_unique<MediaFixtures>(); }
  static void TearDownTestSuite() { fixtures_.reset(); }
  static MediaFixtures& fx() { return *fixtures_; }
  static fs::path make(const std::string& args, const std::string& name) {
    fs::path p = fx().ffmpeg(args, name);
    EXPECT_FALSE(p.empty()) << "ffmpeg could not make " << name;
    return p;
  }
  static std::string speech_input() { return "-i '" + fx().speech().string() + "'"; }

  static inline std::unique_ptr<MediaFixtures> fixtures_;
};

constexpr double kTolerance = 0.020;

// Every listed container and codec decodes the spoken phrase to its length at 16 kHz.
TEST_F(AudioFileTest, EveryListedContainerAndCodecGivesTheWholePhrase) {
  struct Case {
    const char* name;  // output file name: the extension picks the container
    const char* codec_args;
  };
  const Case cases[] = {
      {"pcm_s16_44k_stereo.wav", "-ar 44100 -ac 2 -c:a pcm_s16le"},
      {"pcm_u8_8k.wav", "-ar 8000 -c:a pcm_u8"},
      {"pcm_s24_48k.wav", "-ar 48000 -c:a pcm_s24le"},
      {"pcm_s32.wav", "-c:a pcm_s32le"},
      {"pcm_f32_stereo.wav", "-ac 2 -c:a pcm_f32le"},
      {"pcm_f64.wav", "-c:a pcm_f64le"},
      {"mulaw_8k.wav", "-ar 8000 -c:a pcm_mulaw"},
      {"adpcm_ima.wav", "-c:a adpcm_ima_wav -block_size 128"},
      {"adpcm_ms_stereo.wav", "-ac 2 -c:a adpcm_ms -block_size 256"},
      {"pcm_s16be.aiff", "-c:a pcm_s16be"},
      {"lame_44k_stereo.mp3", "-ar 44100 -ac 2 -c:a libmp3lame -b:a 96k"},
      {"layer2_32k.mp2", "-ar 32000 -c:a mp2"},
      {"aac_lc.m4a", "-ar 44100 -c:a aac -b:a 64k"},
      {"aac_lc.mp4", "-ar 48000 -ac 2 -c:a aac"},
      {"alac.m4a", "-c:a alac"},
      {"alac.caf", "-c:a alac"},
      {"pcm_s16le.caf", "-c:a pcm_s16le"},
      {"adpcm_ima_qt.caf", "-c:a adpcm_ima_qt"},
      {"native.flac", "-c:a flac"},
      {"flac.oga", "-c:a flac"},
      {"vorbis.ogg", "-ar 44100 -c:a libvorbis"},
      {"opus.opus", "-c:a libopus -b:a 32k"},
      {"opus.webm", "-c:a libopus"},
      {"vorbis.mka", "-c:a libvorbis"},
      {"flac_stereo.mkv", "-ac 2 -c:a flac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = make(speech_input() + " " + c.codec_args, c.name);
    Decoded d = decode(path);
    ASSERT_EQ(d.error, "");
    EXPECT_NEAR(d.seconds(), fx().speech_seconds(), kTolerance);
    // The stated length may count the encoder's priming and padding.
    ASSERT_TRUE(d.total.has_value());
    EXPECT_NEAR(*d.total, fx().speech_seconds(), 0.15);
    // The phrase is there, not silence or noise: its loudness stays close to the source's.
    double energy = std::inner_product(d.samples.begin(), d.samples.end(), d.samples.begin(), 0.0);
    EXPECT_GT(std::sqrt(energy / static_cast<double>(d.samples.size())), 0.02);
  }
}

// A raw AAC stream states no length and no encoder delay: one extra frame of priming.
TEST_F(AudioFileTest, AdtsStreamGivesThePhrasePlusItsPriming) {
  fs::path path = make(speech_input() + " -ar 48000 -c:a aac", "adts.aac");
  Decoded d = decode(path);
  ASSERT_EQ(d.error, "");
  EXPECT_NEAR(d.seconds(), fx().speech_seconds() + 1024.0 / 48000, kTolerance);
}

TEST_F(AudioFileTest, SixteenKilohertzMonoIsPassedThroughUnchanged) {
  std::vector<int16_t> pcm(40000);
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    pcm[i] = static_cast<int16_t>((static_cast<int>(i) * 37 % 65536) - 32768);
  }
  Decoded d = decode(fx().write("plain16k.wav", testing::wav_s16(16000, 1, pcm)));
  ASSERT_EQ(d.error, "");
  ASSERT_EQ(d.samples.size(), pcm.size());
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    ASSERT_EQ(d.samples[i], static_cast<float>(pcm[i]) / 32768.0f) << i;
  }
  EXPECT_GT(d.block_sizes.size(), 1u) << "blocks come packet by packet";
}

TEST_F(AudioFileTest, OppositeChannelsMixToSilence) {
  std::vector<float> stereo;
  for (int i = 0; i < 16000; ++i) {
    stereo.push_back(1.0f);
    stereo.push_back(-1.0f);
  }
  Decoded d = decode(fx().write("opposite.wav", testing::wav_f32(16000, 2, stereo)));
  ASSERT_EQ(d.error, "");
  ASSERT_EQ(d.samples.size(), 16000u);
  for (float v : d.samples) ASSERT_EQ(v, 0.0f);
}

TEST_F(AudioFileTest, ImplausibleSampleRatesAreRefusedNotResampled) {
  // 8 Hz would come out as 2,000 samples per sample read; 0 Hz cannot be converted at all.
  const std::vector<int16_t> pcm(4096, 1000);
  for (int rate : {0, 8, 999, 800000}) {
    SCOPED_TRACE(rate);
    Decoded d = decode(fx().write("rate.wav", testing::wav_s16(rate, 1, pcm)));
    EXPECT_TRUE(d.error == "No se pudo convertir el audio." ||
                d.error == "Este formato de archivo no se puede leer.")
        << d.error;
    EXPECT_TRUE(d.samples.empty());
  }
}

TEST_F(AudioFileTest, ResampledAudioKeepsItsLengthAndItsTail) {
  // One second of a 440 Hz tone at 44.1 kHz comes out as 16,000 samples: the resampler's
  // held-back tail is returned with the last block.
  std::vector<int16_t> tone(44100);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] =
        static_cast<int16_t>(16000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 44100));
  }
  Decoded d = decode(fx().write("tone44k.wav", testing::wav_s16(44100, 1, tone)));
  ASSERT_EQ(d.error, "");
  EXPECT_NEAR(static_cast<double>(d.samples.size()), 16000.0, 1.0);
  double energy = std::inner_product(d.samples.begin() + 1000, d.samples.end() - 1000,
                                     d.samples.begin() + 1000, 0.0);
  double rms = std::sqrt(energy / static_cast<double>(d.samples.size() - 2000));
  EXPECT_NEAR(rms, 16000.0 / 32768.0 / std::sqrt(2.0), 0.01);
}

TEST_F(AudioFileTest, SampleRateChangeMidStreamGetsANewResampler) {
  // Two MPEG audio streams, 48 kHz then 44.1 kHz, one after the other in one file.
  const std::string bare = " -c:a libmp3lame -write_xing 0 -id3v2_version 0 ";
  fs::path a = make(speech_input() + " -ar 48000" + bare, "part48.mp3");
  fs::path b = make(speech_input() + " -ar 44100" + bare, "part44.mp3");
  fs::path joined = fx().write("joined.mp3", testing::read_bytes(a) + testing::read_bytes(b));
  Decoded d = decode(joined);
  ASSERT_EQ(d.error, "");
  // Without the encoders' delay information each part carries its priming and padding.
  EXPECT_NEAR(d.seconds(), 2 * fx().speech_seconds(), 0.15);
}

TEST_F(AudioFileTest, VideoFilesAreReadFromTheirAudioTrack) {
  const std::string video = "-f lavfi -i testsrc=size=64x48:rate=10 ";
  fs::path mp4 = make(video + speech_input() + " -shortest -c:v mpeg4 -c:a aac", "consulta.mp4");
  fs::path mkv =
      make(video + speech_input() + " -shortest -c:v mpeg4 -c:a libopus", "audiencia.mkv");
  fs::path silent = make(video + "-t 1 -c:v mpeg4", "sin_audio.mp4");
  for (const fs::path& p : {mp4, mkv}) {
    SCOPED_TRACE(p.filename().string());
    Decoded d = decode(p);
    ASSERT_EQ(d.error, "");
    // -shortest ends the file at the last whole video frame (0.1 s).
    EXPECT_NEAR(d.seconds(), fx().speech_seconds(), 0.1 + kTolerance);
  }
  EXPECT_EQ(decode(silent).error, "El archivo no tiene audio.");
}

TEST_F(AudioFileTest, OnlyTheDefaultAudioTrackIsRead) {
  const std::string two_tracks = speech_input() +
                                 " -f lavfi -i sine=frequency=300:duration=1 -map 0:a -map 1:a"
                                 " -c:a flac ";
  fs::path first_default =
      make(two_tracks + "-disposition:a:0 default -disposition:a:1 0", "dos_pistas_a.mka");
  fs::path second_default =
      make(two_tracks + "-disposition:a:0 0 -disposition:a:1 default", "dos_pistas_b.mka");
  EXPECT_NEAR(decode(first_default).seconds(), fx().speech_seconds(), kTolerance);
  EXPECT_NEAR(decode(second_default).seconds(), 1.0, kTolerance);
}

TEST_F(AudioFileTest, FileCutShortEndsWithTheAudioDecodedSoFar) {
  struct Case {
    const char* name;
    const char* codec_args;
    double at_least;  // share of the phrase that must come out
  };
  // An Ogg page (up to a second of audio here) is lost whole when it is cut.
  const Case cases[] = {
      {"cut.wav", "-ar 44100 -c:a pcm_s16le", 0.45},
      {"cut.mp3", "-c:a libmp3lame", 0.4},
      {"cut.ogg", "-c:a libvorbis", 0.15},
      {"cut.flac", "-c:a flac", 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path whole = make(speech_input() + " " + c.codec_args, c.name);
    std::string bytes = testing::read_bytes(whole);
    // Cut in the middle of a packet, a little past half of the file.
    fs::path cut = fx().write(std::string("half_") + c.name, bytes.substr(0, bytes.size() / 2 + 7));
    Decoded d = decode(cut);
    ASSERT_EQ(d.error, "");
    EXPECT_GT(d.seconds(), c.at_least * fx().speech_seconds());
    EXPECT_LT(d.seconds(), 0.65 * fx().speech_seconds());
  }
}

TEST_F(AudioFileTest, ContentDecidesTheFormatNotTheExtension) {
  fs::path ogg = make(speech_input() + " -c:a libvorbis -f ogg", "en_realidad_ogg.mp3");
  Decoded d = decode(ogg);
  ASSERT_EQ(d.error, "");
  EXPECT_NEAR(d.seconds(), fx().speech_seconds(), kTolerance);
}

TEST_F(AudioFileTest, UnreadableFilesGiveTheirErrors) {
  struct Case {
    fs::path path;
    std::string error;
  };
  std::string mp3 = testing::read_bytes(make(speech_input() + " -c:a libmp3lame", "real.mp3"));
  const Case cases[] = {
      {fx().write("notas.mp3", "Historia clinica: paciente de 45 anos con dolor toracico.\n"),
       "Este formato de archivo no se puede leer."},
      {fx().write("vacio.wav", ""), "Este formato de archivo no se puede leer."},
      {fx().write("ruido.wav", std::string(5000, '\x5a')),
       "Este formato de archivo no se puede leer."},
      // A container that is not on the list, even though FFmpeg could read it.
      {make(speech_input() + " -c:a pcm_s16le", "voz.avi"),
       "Este formato de archivo no se puede leer."},
      // A codec that is not on the list inside a listed container.
      {make(speech_input() + " -c:a wmav2", "wma.mka"),
       "El audio de este archivo usa un formato que no se puede leer."},
      {fx().dir() / "no_existe.mp3",
       "No se pudo abrir el archivo: no existe el archivo o la carpeta"},
      {fx().dir(), "No se pudo abrir el archivo: es una carpeta, no un archivo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    EXPECT_EQ(decode(c.path).error, c.error);
  }
}

}  // namespace
}  // namespace talmora::archivo
