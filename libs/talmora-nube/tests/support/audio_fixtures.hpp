/*
 * Gives tests their input as vectors of 16 kHz mono floats, to be joined with append. Speech
 * depends on outside programs, so a test asks have_speech_tools first and skips without them;
 * spoken then works in a temporary folder, which it removes, and keeps the result by its text.
 */
#pragma once
// Audio made at test time: silence, tones, and Spanish speech spoken by espeak-ng
// (22,050 Hz), read through sox and brought to 16 kHz by our resampler.

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "talmora/nube/sherpa/linear_resampler.hpp"

namespace talmora::nube::testing {

// `seconds` must not be negative: the conversion to an unsigned size would be undefined.
inline std::vector<float> silence(double seconds) {
  return std::vector<float>(static_cast<std::size_t>(seconds * 16000), 0.0f);
}

inline std::vector<float> tone(double seconds, double hz, float amplitude = 0.3f) {
  std::vector<float> out(static_cast<std::size_t>(seconds * 16000));
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] =
        amplitude * static_cast<float>(std::sin(2 * M_PI * hz * static_cast<double>(i) / 16000));
  }
  return out;
}

inline void append(std::vector<float>& to, const std::vector<float>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

inline bool have_speech_tools() {
  return std::system("command -v espeak-ng >/dev/null 2>&1 && command -v sox >/dev/null 2>&1") == 0;
}

// `text` spoken by espeak-ng's Spanish voice, at 16 kHz; none when the tools fail.
// Results are kept for the rest of the test program.
inline std::optional<std::vector<float>> spoken(const std::string& text) {
  // One map for the whole program, without a lock: call this from one thread at a time.
  static std::map<std::string, std::vector<float>> made;
  if (auto it = made.find(text); it != made.end()) return it->second;

  std::string dir_template =
      (std::filesystem::temp_directory_path() / "nube-speech-XXXXXX").string();
  if (!mkdtemp(dir_template.data())) return std::nullopt;
  std::filesystem::path dir = dir_template;
  std::filesystem::path wav = dir / "speech.wav";
  std::filesystem::path raw = dir / "speech.f32";
  // Passed in a file, so quotes in the text need no escaping in the shell command. The stream
  // closes here, before espeak-ng reads it.
  std::ofstream(dir / "text.txt") << text;
  // sox writes bare 32-bit floats with no header, which is why they can be read straight into a
  // float below. Its rate must match the one given to to_16k.
  std::string command = "espeak-ng -v es -s 150 -w '" + wav.string() + "' -f '" +
                        (dir / "text.txt").string() + "' && sox '" + wav.string() +
                        "' -t f32 -c 1 -r 22050 '" + raw.string() + "'";
  std::vector<float> at_22k;
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(raw, std::ios::binary);
    float x;
    while (in.read(reinterpret_cast<char*>(&x), sizeof x)) at_22k.push_back(x);
  }
  // Removed before the result is looked at, so a failed command leaves no folder behind either.
  std::filesystem::remove_all(dir);
  if (at_22k.empty()) return std::nullopt;

  auto resampler = LinearResampler::to_16k(22050);
  if (!resampler) return std::nullopt;
  std::vector<float> out;
  if (!resampler->resample(at_22k, out, true)) return std::nullopt;
  // Only a success is kept; after a failure the next call tries again.
  made.emplace(text, out);
  return out;
}

inline const char kSentence[] =
    "El paciente refiere dolor abdominal desde hace tres días, sin fiebre.";
inline const char kSecondSentence[] =
    "Se indica acetaminofén quinientos miligramos cada ocho horas.";

}  // namespace talmora::nube::testing
