#pragma once
// For tests: a recording of two espeak-ng voices taking turns, made at test time (the
// including target defines TALMORA_ESPEAK), and a whole audio file decoded to 16 kHz
// mono samples.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "talmora/archivo/decode/audio_file.hpp"
#include "talmora/base/file_io.hpp"
#include "talmora/nube/cloud/wav.hpp"

namespace talmora::desktop::test_support {

inline std::vector<float> decode_all(const std::filesystem::path& path) {
  std::vector<float> out;
  auto file = archivo::open_audio_file(path);
  if (!file) return out;
  for (;;) {
    auto block = archivo::next_audio_chunk(*file);
    if (!block || !*block) break;
    out.insert(out.end(), (*block)->begin(), (*block)->end());
  }
  return out;
}

struct TwoSpeakerRecording {
  std::filesystem::path path;  // empty when it could not be made
  std::size_t turns = 0;
  std::vector<double> turn_starts;  // seconds; voice 0 speaks the even turns
};

// "audiencia.wav" in `dir`: turns of one spoken sentence each with 4 s of silence
// between them, until `seconds` are filled. With `tones`, each voice carries the pure
// tone by which the synthetic speaker models tell the two apart (400 Hz and 1600 Hz).
inline TwoSpeakerRecording make_two_speaker_recording(const std::filesystem::path& dir,
                                                      std::size_t seconds, bool tones) {
  constexpr std::size_t kRate = 16000;
  std::filesystem::create_directories(dir);
  const std::pair<const char*, const char*> voices[] = {
      {"es", "El paciente refiere dolor abdominal desde hace tres días."},
      {"es+f3", "Se indica reposo, hidratación y control en una semana."}};
  std::vector<float> speech[2];
  for (int v = 0; v < 2; ++v) {
    const auto wav = dir / ("voz" + std::to_string(v) + ".wav");
    const std::string command = std::string(TALMORA_ESPEAK) + " -v " + voices[v].first +
                                " -s 160 -w '" + wav.string() + "' '" + voices[v].second + "'";
    if (std::system(command.c_str()) != 0) return {};
    speech[v] = decode_all(wav);
  }
  TwoSpeakerRecording recording{dir / "audiencia.wav", 0, {}};
  std::vector<float> samples;
  while (samples.size() < seconds * kRate) {
    const auto v = recording.turns % 2;
    recording.turn_starts.push_back(static_cast<double>(samples.size()) / kRate);
    const double frequency = v == 0 ? 400.0 : 1600.0;
    for (std::size_t i = 0; i < speech[v].size(); ++i) {
      const float tone = tones
                             ? static_cast<float>(0.25 * std::sin(2 * std::numbers::pi * frequency *
                                                                  static_cast<double>(i) / kRate))
                             : 0.0f;
      samples.push_back(0.7f * speech[v][i] + tone);
    }
    samples.insert(samples.end(), 4 * kRate, 0.0f);
    ++recording.turns;
  }
  if (!base::write_file_atomic(recording.path, nube::encode_wav(samples)).ok()) return {};
  return recording;
}

}  // namespace talmora::desktop::test_support
