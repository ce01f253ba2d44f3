// A one-hour recording transcribed end to end (decoding, voice detection, cutting, WAV
// encoding, requests to a service stand-in on 127.0.0.1 that answers at once, text
// processing), without speaker identification, as a multiple of real time; and the
// peak resident memory of the process, which must not grow with the recording.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "talmora/desktop/grabacion/recording_job.hpp"
#include "talmora/tools/service_standin.hpp"

namespace {

namespace fs = std::filesystem;
using talmora::tools::ServiceStandin;

// Spoken sentences with pauses, looped to the length asked for, as MP3 (made once and
// kept in the temporary folder).
fs::path speech_file(int seconds) {
  fs::path p =
      fs::temp_directory_path() / ("talmora-bench-speech-" + std::to_string(seconds) + ".mp3");
  if (fs::exists(p)) return p;
  fs::path clip = fs::temp_directory_path() / "talmora-bench-speech-clip.wav";
  std::string say = std::string(TALMORA_ESPEAK) + " -v es -s 160 -w '" + clip.string() +
                    "' 'El paciente refiere dolor abdominal desde hace tres días, sin fiebre. Se "
                    "indica reposo, hidratación y control en una semana.'";
  if (std::system(say.c_str()) != 0) std::abort();
  // The clip with a pause of 3 s after it, looped.
  fs::path padded = fs::temp_directory_path() / "talmora-bench-speech-padded.wav";
  std::string pad = std::string(TALMORA_FFMPEG) + " -nostdin -loglevel error -y -i '" +
                    clip.string() + "' -af apad=pad_dur=3 '" + padded.string() + "'";
  if (std::system(pad.c_str()) != 0) std::abort();
  fs::path part = p;
  part += ".part.mp3";
  std::string loop = std::string(TALMORA_FFMPEG) +
                     " -nostdin -loglevel error -y -stream_loop -1 -i '" + padded.string() +
                     "' -t " + std::to_string(seconds) +
                     " -ac 1 -ar 22050 -c:a libmp3lame -b:a 64k '" + part.string() + "'";
  if (std::system(loop.c_str()) != 0) std::abort();
  fs::rename(part, p);
  return p;
}

double peak_resident_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_TranscribeRecording(benchmark::State& state) {
  const int seconds = static_cast<int>(state.range(0));
  const fs::path file = speech_file(seconds);
  const fs::path root = fs::temp_directory_path() / "talmora-bench-recording-job";
  fs::remove_all(root);
  fs::create_directories(root / "config");
  {
    std::ofstream(root / "config" / "cuenta.json")
        << R"({"usuario": "bench", "token": "token-de-prueba"})";
  }
  fs::permissions(root / "config" / "cuenta.json", fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace);

  ServiceStandin service;
  talmora::desktop::Recordings recordings;
  talmora::desktop::App app;
  app.paths.data_dir = root / "data";
  app.paths.config_dir = root / "config";
  app.recordings = &recordings;
  app.service_api_base = service.api_base();
  auto token = talmora::desktop::load_access_token(app);

  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < seconds / 4 + 10; ++i) {
      service.push_transcription_reply(ServiceStandin::TranscriptionReply::text(
          "el paciente refiere dolor abdominal desde hace tres dias sin fiebre"));
    }
    state.ResumeTiming();
    auto result = talmora::desktop::transcribe_recording(app, token, file.string(), "bench.mp3",
                                                         false, std::nullopt);
    if (!result) {
      state.SkipWithError(result.error().message.c_str());
      break;
    }
    state.counters["paragraphs"] = static_cast<double>(result->paragraphs.size());
    state.counters["seconds_of_audio"] = result->seconds;
  }
  state.counters["times_real_time"] =
      benchmark::Counter(static_cast<double>(seconds) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["peak_rss_MiB"] = peak_resident_mib();
  fs::remove_all(root);
}
// Ten minutes first, then an hour: the peak memory must be about the same.
BENCHMARK(BM_TranscribeRecording)
    ->Arg(600)
    ->Arg(3600)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
