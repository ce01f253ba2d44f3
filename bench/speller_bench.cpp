// The speller's costs: building the base Speller, and the dictation pipeline with the
// Speller beside a plain Hunspell check of the same words (the pipeline's target is to
// stay within five times the plain check).

#include <benchmark/benchmark.h>
#include <hunspell.hxx>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "medical_dictation.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/processor.hpp"
#include "talmora/text/spelling/speller.hpp"

namespace {

using namespace talmora;

const std::shared_ptr<const text::Speller>& speller() {
  static const auto built = text::build_speller();
  return built;
}

void BM_BuildBaseSpeller(benchmark::State& state) {
  std::shared_ptr<const text::Speller> built;
  for (auto _ : state) {
    state.PauseTiming();
    built.reset();  // freeing a dictionary is not part of building one
    state.ResumeTiming();
    built = text::build_base_speller();
  }
}
BENCHMARK(BM_BuildBaseSpeller)->Unit(benchmark::kMillisecond);

// One processor serves a run of dictations: its cache is warm after the first, as it is
// for the words that recur within a real dictation.
void BM_ProcessDictationWithSpeller(benchmark::State& state, std::string_view text) {
  const text::Processor processor = text::build_processor({}, {}, false, speller());
  state.counters["words"] = static_cast<double>(base::split_words(text).size());
  for (auto _ : state) benchmark::DoNotOptimize(text::process_dictation(processor, text));
}
BENCHMARK_CAPTURE(BM_ProcessDictationWithSpeller, dictation, bench::kDictation)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProcessDictationWithSpeller, unaccented, bench::kUnaccentedDictation)
    ->Unit(benchmark::kMicrosecond);

// Each dictation starts with an empty correction cache, as it does when a processor is
// rebuilt; the dictionary still remembers its earlier answers.
void BM_ProcessDictationEmptyCache(benchmark::State& state, std::string_view text) {
  const text::Processor processor = text::build_processor({}, {}, false, speller());
  for (auto _ : state) {
    speller()->clear_correction_cache();
    benchmark::DoNotOptimize(text::process_dictation(processor, text));
  }
}
BENCHMARK_CAPTURE(BM_ProcessDictationEmptyCache, dictation, bench::kDictation)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProcessDictationEmptyCache, unaccented, bench::kUnaccentedDictation)
    ->Unit(benchmark::kMicrosecond);

// The first dictation of a new Speller: nothing remembered yet.
void BM_ProcessDictationFreshSpeller(benchmark::State& state, std::string_view text) {
  std::optional<text::Processor> processor;
  for (auto _ : state) {
    state.PauseTiming();
    processor.reset();  // freeing a dictionary takes longer than a dictation: not timed
    processor = text::build_processor({}, {}, false, text::build_speller());
    state.ResumeTiming();
    benchmark::DoNotOptimize(text::process_dictation(*processor, text));
  }
}
BENCHMARK_CAPTURE(BM_ProcessDictationFreshSpeller, dictation, bench::kDictation)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_ProcessDictationFreshSpeller, unaccented, bench::kUnaccentedDictation)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);

void BM_ProcessDictationWithoutSpeller(benchmark::State& state, std::string_view text) {
  const text::Processor processor = text::build_processor({}, {}, false, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(text::process_dictation(processor, text));
}
BENCHMARK_CAPTURE(BM_ProcessDictationWithoutSpeller, dictation, bench::kDictation)
    ->Unit(benchmark::kMicrosecond);

// The engine alone, loaded from the same adjusted files, checking each dictated word once.
void BM_PlainHunspellCheck(benchmark::State& state, std::string_view text) {
  Hunspell engine(TALMORA_ES_CO_DIR "/es_CO.aff", TALMORA_ES_CO_DIR "/es_CO.dic");
  std::vector<std::string> words;
  for (std::string_view word : base::split_words(text)) words.emplace_back(word);
  for (auto _ : state) {
    int known = 0;
    for (const std::string& word : words) known += engine.spell(word) ? 1 : 0;
    benchmark::DoNotOptimize(known);
  }
}
BENCHMARK_CAPTURE(BM_PlainHunspellCheck, dictation, bench::kDictation)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainHunspellCheck, unaccented, bench::kUnaccentedDictation)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
