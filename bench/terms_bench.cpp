// Building the clinical term index from the embedded lists, and reviewing the terms of a
// 10,000-word consultation transcript with it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "talmora/base/unicode.hpp"
#include "talmora/text/terms/review_terms.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace {

using talmora::text::build_term_index;
using talmora::text::review_terms;
using talmora::text::TermIndex;

// About 100 words of a dictated consultation, with medicines, diagnoses, exams, anatomical
// descriptions and everyday uses of body-part words.
constexpr const char* kParagraph =
    "Paciente de 54 años que consulta por dolor en hipocondrio derecho de tres días de "
    "evolución, con náuseas y vómito. Antecedente de hipertensión arterial en manejo con "
    "losartán y amlodipino, diabetes mellitus con metformina. Al examen físico abdomen blando, "
    "depresible, doloroso a la palpación en región lumbar derecha, sin signos de irritación "
    "peritoneal. Se solicita cuadro hemático, sodio 140, potasio 3,5, albúmina y ecografía de "
    "abdomen. Refiere que la radio estaba encendida cuando inició el dolor; su mamá lo trajo. "
    "Se indica acetaminofén, hidralazina si la tensión sube, y control por consulta externa con "
    "resultados del tercio distal del radio y disco L4-L5.\n";

std::string transcript(std::size_t words) {
  std::string text;
  while (talmora::base::split_words(text).size() < words) text += kParagraph;
  return text;
}

void BM_BuildTermIndex(benchmark::State& state) {
  for (auto _ : state) {
    TermIndex index = build_term_index();
    benchmark::DoNotOptimize(index.terms.size());
  }
}
BENCHMARK(BM_BuildTermIndex)->Unit(benchmark::kMillisecond);

void BM_ReviewTerms10kWords(benchmark::State& state) {
  const TermIndex index = build_term_index();
  const std::string text = transcript(10'000);
  std::size_t findings = 0;
  for (auto _ : state) {
    findings = review_terms(index, text).size();
    benchmark::DoNotOptimize(findings);
  }
  state.counters["words"] = static_cast<double>(talmora::base::split_words(text).size());
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_ReviewTerms10kWords)->Unit(benchmark::kMillisecond);

// A long text where every body-part word with an everyday meaning needs the context
// search and most sentences hold an anatomical phrase: the review must stay linear in the
// number of words, however many terms the text holds.
void BM_ReviewTermsManyTerms(benchmark::State& state) {
  const TermIndex index = build_term_index();
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    text += "Vimos el hígado. Luego el radio. Tercio del radio con dolor. ";
  }
  std::size_t findings = 0;
  for (auto _ : state) {
    findings = review_terms(index, text).size();
    benchmark::DoNotOptimize(findings);
  }
  state.counters["words"] = static_cast<double>(talmora::base::split_words(text).size());
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_ReviewTermsManyTerms)->Arg(1'000)->Arg(4'000)->Unit(benchmark::kMillisecond);

}  // namespace
