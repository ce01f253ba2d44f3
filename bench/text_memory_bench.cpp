// Peak memory of the text path, from this process's high-water mark (VmHWM): a plain
// Hunspell engine of the embedded dictionary first, then everything dictation holds
// (speller, term index, a user's processor, a dictation reviewed), then one
// 32,000-letter word through the pipeline. Each benchmark runs once, in this order, and
// reports the mark after it ("peak_MiB") and how much it rose ("rise_MiB").

#include <benchmark/benchmark.h>
#include <hunspell.hxx>

#include <fstream>
#include <memory>
#include <string>

#include "medical_dictation.hpp"
#include "talmora/text/pipeline/processor.hpp"
#include "talmora/text/spelling/speller.hpp"
#include "talmora/text/terms/review_terms.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace {

using namespace talmora;

double high_water_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

void report(benchmark::State& state, double before) {
  const double after = high_water_mib();
  state.counters["peak_MiB"] = after;
  state.counters["rise_MiB"] = after - before;
}

void BM_PeakPlainEngine(benchmark::State& state) {
  const double before = high_water_mib();
  for (auto _ : state) {
    Hunspell engine(TALMORA_ES_CO_DIR "/es_CO.aff", TALMORA_ES_CO_DIR "/es_CO.dic");
    benchmark::DoNotOptimize(engine.spell(std::string("paciente")));
  }
  report(state, before);
}
BENCHMARK(BM_PeakPlainEngine)->Iterations(1)->Unit(benchmark::kMillisecond);

std::shared_ptr<const text::Speller> speller;

void BM_PeakSpellerIndexProcessor(benchmark::State& state) {
  const double before = high_water_mib();
  for (auto _ : state) {
    speller = text::build_speller();
    state.counters["after_speller"] = high_water_mib();
    const text::TermIndex index = text::build_term_index();
    state.counters["after_index"] = high_water_mib();
    std::vector<text::UserEntry> entries;
    for (int i = 0; i < 300; ++i) entries.push_back({"", "Término" + std::to_string(i)});
    const std::vector<text::Template> templates = {
        {"control prenatal", "Control prenatal: sin hallazgos anormales."}};
    const text::Processor processor = text::build_processor(entries, templates, false, speller);
    const std::string finished = text::process_dictation(processor, bench::kDictation);
    benchmark::DoNotOptimize(text::review_terms(index, finished));
  }
  report(state, before);
}
BENCHMARK(BM_PeakSpellerIndexProcessor)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeakOneLongWord(benchmark::State& state) {
  const double before = high_water_mib();
  std::string word;
  while (word.size() < 32'000) word += "tambien";
  word.resize(32'000);
  for (auto _ : state) {
    const text::Processor processor = text::build_processor({}, {}, false, speller);
    benchmark::DoNotOptimize(text::process_dictation(processor, word));
  }
  report(state, before);
}
BENCHMARK(BM_PeakOneLongWord)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
