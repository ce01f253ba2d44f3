// Decoding a one-hour recording to 16 kHz mono: our decoder beside the ffmpeg command
// line doing the same conversion on the same file.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "talmora/archivo/decode/audio_file.hpp"

namespace {

namespace fs = std::filesystem;

// The file is made once (an hour of 44.1 kHz stereo MP3 takes a while to encode) and kept
// in the temporary folder for later runs.
const fs::path& hour_file() {
  static const fs::path path = [] {
    fs::path p = fs::temp_directory_path() / "talmora-bench-hour-44k-stereo.mp3";
    if (!fs::exists(p)) {
      fs::path part = p;
      part += ".part.mp3";
      std::string cmd = std::string(TALMORA_FFMPEG) +
                        " -nostdin -loglevel error -y -f lavfi -i "
                        "\"sine=frequency=220:sample_rate=44100:duration=3600\" -f lavfi -i "
                        "\"anoisesrc=color=pink:sample_rate=44100:amplitude=0.05:duration=3600\" "
                        "-filter_complex \"[0][1]amix=inputs=2,pan=stereo|c0=c0|c1=c0\" "
                        "-c:a libmp3lame -b:a 128k '" +
                        part.string() + "'";
      if (std::system(cmd.c_str()) != 0) std::abort();
      fs::rename(part, p);
    }
    return p;
  }();
  return path;
}

void BM_DecodeHourTo16kMono(benchmark::State& state) {
  const fs::path& file = hour_file();
  for (auto _ : state) {
    auto audio = talmora::archivo::open_audio_file(file);
    if (!audio) {
      state.SkipWithError(audio.error().message.c_str());
      return;
    }
    std::size_t samples = 0;
    while (true) {
      auto chunk = talmora::archivo::next_audio_chunk(*audio);
      if (!chunk || !chunk->has_value()) break;
      samples += (*chunk)->size();
    }
    state.counters["seconds_of_audio"] = static_cast<double>(samples) / 16000.0;
  }
}
BENCHMARK(BM_DecodeHourTo16kMono)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

void BM_FfmpegCommandLineSameConversion(benchmark::State& state) {
  const fs::path& file = hour_file();
  const std::string cmd = std::string(TALMORA_FFMPEG) + " -nostdin -loglevel error -i '" +
                          file.string() + "' -ac 1 -ar 16000 -f f32le - > /dev/null";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
  }
}
BENCHMARK(BM_FfmpegCommandLineSameConversion)
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
