// Cloud audio preparation (voice detection, trimming, cutting, WAV) on one core, with
// Spanish speech spoken by espeak-ng: 30 minutes of dictation as a multiple of real
// time, and what a 30-second dictation costs after the key is released, with and
// without the detector pass that runs while the audio is captured.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "talmora/nube/cloud/cloud_audio.hpp"
#include "talmora/nube/cloud/wav.hpp"
#include "talmora/nube/sherpa/linear_resampler.hpp"
#include "talmora/nube/vad/silero_voice_detector.hpp"

namespace {

using namespace talmora;

constexpr const char* kSentences[] = {
    "Paciente femenina de cincuenta y ocho años que consulta por dolor torácico opresivo.",
    "Refiere hipertensión arterial en tratamiento con losartán cincuenta miligramos.",
    "Al examen físico se encuentra alerta, orientada y colaboradora.",
    "Se solicita troponina, cuadro hemático, creatinina y radiografía de tórax.",
};

std::vector<float> speak(const std::string& text) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "norquill-bench-speech";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "text.txt") << text;
  std::string command = "espeak-ng -v es -s 150 -w '" + (dir / "s.wav").string() + "' -f '" +
                        (dir / "text.txt").string() + "' && sox '" + (dir / "s.wav").string() +
                        "' -t f32 -c 1 -r 22050 '" + (dir / "s.f32").string() + "'";
  std::vector<float> at_22k;
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(dir / "s.f32", std::ios::binary);
    float x;
    while (in.read(reinterpret_cast<char*>(&x), sizeof x)) at_22k.push_back(x);
  }
  std::filesystem::remove_all(dir);
  std::vector<float> out;
  auto resampler = nube::LinearResampler::to_16k(22050);
  if (!resampler || !resampler->resample(at_22k, out, true)) std::abort();
  return out;
}

// Dictation: the sentences in turn with pauses of 0.3 to 1.2 s, and a longer pause of
// 3 s every minute or so.
std::vector<float> dictation(double seconds) {
  static std::vector<std::vector<float>> spoken = [] {
    std::vector<std::vector<float>> out;
    for (const char* s : kSentences) out.push_back(speak(s));
    return out;
  }();
  std::vector<float> audio(8000, 0.0f);
  auto target = static_cast<std::size_t>(seconds * 16000);
  for (std::size_t i = 0; audio.size() < target; ++i) {
    const auto& s = spoken[i % spoken.size()];
    audio.insert(audio.end(), s.begin(), s.end());
    std::size_t pause = (i % 15 == 14) ? 48000 : 4800 + 4800 * (i % 4);
    audio.insert(audio.end(), pause, 0.0f);
  }
  audio.resize(target);
  return audio;
}

const nube::VoiceDetector& detector() {
  static auto loaded = nube::default_voice_detector();
  if (!loaded) std::abort();
  return **loaded;
}

void prepare_and_encode(benchmark::State& state, std::span<const float> audio,
                        const nube::FrameFlags* captured) {
  auto prepared = captured ? nube::prepare_cloud_audio(detector(), audio, *captured)
                           : nube::prepare_cloud_audio(detector(), audio);
  if (!prepared || !prepared->has_value()) {
    state.SkipWithError("no speech found");
    return;
  }
  std::size_t bytes = 0;
  for (const auto& chunk : (*prepared)->chunks) bytes += nube::encode_wav(chunk).size();
  benchmark::DoNotOptimize(bytes);
  state.counters["pieces"] = static_cast<double>((*prepared)->chunks.size());
}

// Reported "realtime" is seconds of audio prepared per second: the multiple of real time.
void BM_PrepareThirtyMinutes(benchmark::State& state) {
  std::vector<float> audio = dictation(30 * 60);
  for (auto _ : state) prepare_and_encode(state, audio, nullptr);
  state.counters["realtime"] = benchmark::Counter(
      static_cast<double>(audio.size()) / 16000 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrepareThirtyMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The detector's pass alone over the same 30 minutes, for comparison: the floor of the
// preparation above.
void BM_DetectorPassThirtyMinutes(benchmark::State& state) {
  std::vector<float> audio = dictation(30 * 60);
  for (auto _ : state) {
    auto flags = nube::classify_frames(detector(), audio);
    if (!flags) std::abort();
    benchmark::DoNotOptimize(flags->size());
  }
  state.counters["realtime"] = benchmark::Counter(
      static_cast<double>(audio.size()) / 16000 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DetectorPassThirtyMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 30-second dictation prepared only after release: the whole detector pass is paid then.
void BM_ThirtySecondsAfterReleaseWithoutCapturePass(benchmark::State& state) {
  std::vector<float> audio = dictation(30);
  for (auto _ : state) prepare_and_encode(state, audio, nullptr);
}
BENCHMARK(BM_ThirtySecondsAfterReleaseWithoutCapturePass)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same with the detector fed block by block during the capture (10 ms blocks): after
// release only the pass's end, the pieces' own passes and the WAV files remain.
void BM_ThirtySecondsAfterReleaseWithCapturePass(benchmark::State& state) {
  std::vector<float> audio = dictation(30);
  for (auto _ : state) {
    state.PauseTiming();
    auto pass = detector().start_pass();
    if (!pass) std::abort();
    for (std::size_t at = 0; at < audio.size(); at += 160) {
      if (!(*pass)->feed(
              std::span(audio).subspan(at, std::min<std::size_t>(160, audio.size() - at)))) {
        std::abort();
      }
    }
    state.ResumeTiming();
    auto flags = (*pass)->finish();
    if (!flags) std::abort();
    prepare_and_encode(state, audio, &*flags);
  }
}
BENCHMARK(BM_ThirtySecondsAfterReleaseWithCapturePass)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
