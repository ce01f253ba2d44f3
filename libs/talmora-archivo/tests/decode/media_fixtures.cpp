/*
 * Builds a private temporary folder of audio for the decoding tests and removes it with the
 * object. The constructor creates the folder and has espeak-ng speak one phrase into it, then
 * works out the phrase's length from the file size. Later calls add files to the same folder,
 * either by running ffmpeg or by writing given bytes. The WAV builders work purely in memory, so
 * their result has to go through write() before a decoder can open it by path.
 */
#include "media_fixtures.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace talmora::archivo::testing {

namespace fs = std::filesystem;

namespace {

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("failed: " + command);
  }
}

// Emits the lowest byte first whatever the host's byte order: 16000 (0x3E80) in two bytes becomes
// 80 3E.
void put_le(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::string wav(int rate, int channels, int format, int bits, const std::string& data) {
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36, plus the samples.
  put_le(out, static_cast<uint32_t>(36 + data.size()), 4);
  out += "WAVEfmt ";
  put_le(out, 16, 4);
  put_le(out, static_cast<uint32_t>(format), 2);
  put_le(out, static_cast<uint32_t>(channels), 2);
  put_le(out, static_cast<uint32_t>(rate), 4);
  // Bytes per second, then bytes per frame: 16,000 Hz mono at 16 bits gives 32000 and 2.
  put_le(out, static_cast<uint32_t>(rate * channels * bits / 8), 4);
  put_le(out, static_cast<uint32_t>(channels * bits / 8), 2);
  put_le(out, static_cast<uint32_t>(bits), 2);
  out += "data";
  put_le(out, static_cast<uint32_t>(data.size()), 4);
  return out + data;
}

}  // namespace

MediaFixtures::MediaFixtures() {
  dir_ = fs::temp_directory_path() / ("talmora-media-" + std::to_string(::getpid()));
  // Process ids are reused, so a folder left by an earlier run may already have this name.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  speech_ = dir_ / "voz.wav";
  run(std::string(TALMORA_ESPEAK) + " -v es -s 160 -w '" + speech_.string() +
      "' 'El paciente refiere dolor abdominal desde hace tres días, sin fiebre.'");
  // espeak-ng writes a 44-byte header and 16-bit mono samples at 22,050 Hz.
  speech_seconds_ = static_cast<double>(fs::file_size(speech_) - 44) / 2.0 / 22050.0;
}

MediaFixtures::~MediaFixtures() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

fs::path MediaFixtures::ffmpeg(const std::string& args, const std::string& name) const {
  fs::path out = dir_ / name;
  std::string command = std::string(TALMORA_FFMPEG) + " -nostdin -hide_banner -loglevel error -y " +
                        args + " '" + out.string() + "'";
  if (std::system(command.c_str()) != 0) {
    return {};
  }
  return out;
}

fs::path MediaFixtures::write(const std::string& name, const std::string& bytes) const {
  fs::path out = dir_ / name;
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before its path is returned.
  std::ofstream(out, std::ios::binary) << bytes;
  return out;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string wav_s16(int rate, int channels, const std::vector<int16_t>& samples) {
  std::string data(samples.size() * 2, '\0');
  // Copies the host's byte order, which is the order WAV expects on a little-endian machine.
  std::memcpy(data.data(), samples.data(), data.size());
  return wav(rate, channels, 1, 16, data);
}

std::string wav_f32(int rate, int channels, const std::vector<float>& samples) {
  std::string data(samples.size() * 4, '\0');
  std::memcpy(data.data(), samples.data(), data.size());
  // Format 3 marks IEEE float samples, where wav_s16 passes 1 for integer PCM.
  return wav(rate, channels, 3, 32, data);
}

}  // namespace talmora::archivo::testing
