#pragma once
// Media files made at test time with espeak-ng and ffmpeg, in a temporary folder that
// lives as long as the object.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace talmora::archivo::testing {

class MediaFixtures {
 public:
  MediaFixtures();
  ~MediaFixtures();
  MediaFixtures(const MediaFixtures&) = delete;
  MediaFixtures& operator=(const MediaFixtures&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // A short Spanish phrase spoken by espeak-ng (22,050 Hz mono WAV) and its length.
  const std::filesystem::path& speech() const { return speech_; }
  double speech_seconds() const { return speech_seconds_; }

  // Runs ffmpeg quietly with the given arguments (after the global options); the output
  // is `name` in the folder. Returns its path, or an empty path when ffmpeg failed.
  std::filesystem::path ffmpeg(const std::string& args, const std::string& name) const;

  std::filesystem::path write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path dir_;
  std::filesystem::path speech_;
  double speech_seconds_ = 0;
};

std::string read_bytes(const std::filesystem::path& path);

// A canonical WAV file of interleaved 16-bit or 32-bit float samples.
std::string wav_s16(int rate, int channels, const std::vector<int16_t>& samples);
std::string wav_f32(int rate, int channels, const std::vector<float>& samples);

}  // namespace talmora::archivo::testing
