// Time of the two text pipelines without a speller: process_dictation on a 300-word
// medical dictation and process_text on a 10,000-word transcript (and each on the
// other's text), with a user dictionary and templates of typical size.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "medical_dictation.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/processor.hpp"

namespace {

using talmora::bench::kDictation;
using talmora::text::Processor;

// Paragraphs of a recorded hearing and consultation, repeated to the transcript's length.
constexpr const char* kTranscriptParagraphs[] = {
    "buenos días señoría se da inicio a la audiencia de conciliación dentro del proceso "
    "ordinario laboral número dos mil veintitrés cero cero cuatro cinco seis promovido por "
    "la señora ana maría gómez contra la empresa servicios integrales sas",
    "la parte demandante solicita el pago de cincuenta millones de pesos por concepto de "
    "salarios y prestaciones adeudados desde el primero de enero de dos mil veintidós "
    "conforme al código sustantivo del trabajo y a la ley cien de mil novecientos noventa y tres",
    "el apoderado de la demandada manifiesta que su representada reconoce una deuda de "
    "veinte millones quinientos mil pesos y propone pagarla en seis cuotas mensuales a "
    "partir del quince de marzo",
    "doctora por favor indique si la paciente presentó fiebre durante la hospitalización "
    "sí señor la temperatura máxima fue de treinta y nueve coma dos grados el segundo día "
    "y cedió con acetaminofen quinientos miligramos cada seis horas",
    "la tensión arterial al ingreso era de ciento cuarenta sobre noventa y la frecuencia "
    "cardiaca de ciento diez latidos por minuto se inició líquidos endovenosos a cien "
    "mililitros por hora",
    "el despacho deja constancia de que la corte suprema de justicia en la sentencia "
    "citada señaló que el término de prescripción es de tres años contados desde la "
    "exigibilidad de cada obligación",
    "se escucha el testimonio del señor carlos pérez quien manifiesta que trabajó en la "
    "empresa durante once años en el cargo de auxiliar de bodega con un horario de siete "
    "de la mañana a cinco de la tarde",
    "pregunta el despacho cuánto devengaba al momento de la terminación del contrato "
    "contesta un millón doscientos mil pesos mensuales más el auxilio de transporte",
    "la perito informa que la paciente pesa sesenta y cinco kilos y mide un metro con "
    "cincuenta y ocho con un índice de masa corporal de veintiséis coma cero",
    "no habiendo más intervenciones se suspende la diligencia y se fija como nueva fecha "
    "el veinte de abril a las nueve y treinta de la mañana en la sala número cuatro del "
    "piso tres",
};

// Walks the paragraphs word by word until exactly `words` words are copied, starting again at the
// first paragraph after the tenth. Words are joined by single spaces, so the result is one
// unbroken run with no mark where a paragraph ends. Zero gives an empty string.
std::string make_transcript(std::size_t words) {
  std::string text;
  std::size_t count = 0;
  // i counts paragraphs, not words, and this condition is tested only between paragraphs.
  for (std::size_t i = 0; count < words; ++i) {
    const char* paragraph = kTranscriptParagraphs[i % std::size(kTranscriptParagraphs)];
    for (auto word : talmora::base::split_words(paragraph)) {
      // Cuts inside a paragraph once the count is reached; without it the text would run on to
      // that paragraph's end and exceed the requested length.
      if (count == words) break;
      // The space goes before each word except the first, so the text neither starts nor ends with
      // one.
      if (!text.empty()) text += ' ';
      text += word;
      ++count;
    }
  }
  return text;
}

// A personal dictionary of 300 entries and 20 templates, as an active user keeps them.
Processor make_processor() {
  std::vector<talmora::text::UserEntry> entries;
  // Indexes divisible by 3 (0, 3, ... 297) give 100 single-word entries such as "Término3"; the
  // other 200 pair two phrases, such as "forma dictada 1" with "Forma Escrita 1". The number keeps
  // entries distinct.
  for (int i = 0; i < 300; ++i) {
    std::string n = std::to_string(i);
    if (i % 3 == 0) {
      entries.push_back({"", "Término" + n});
    } else {
      entries.push_back({"forma dictada " + n, "Forma Escrita " + n});
    }
  }
  std::vector<talmora::text::Template> templates;
  templates.push_back({"control prenatal", "Control prenatal: sin hallazgos anormales."});
  // These 19 join the one above to make 20. Their names run from "nota 0" to "nota 18", so they
  // share a first word and differ only in the number.
  for (int i = 0; i < 19; ++i) {
    templates.push_back(
        {"nota " + std::to_string(i), "Texto de la nota " + std::to_string(i) + "."});
  }
  // The null last argument is the speller, so no benchmark that uses this processor includes
  // spelling work.
  return talmora::text::build_processor(entries, templates, false, nullptr);
}

// Counts with the same splitter that make_transcript uses, so requested and reported lengths are
// in the same unit.
std::size_t word_count(const std::string& text) {
  return talmora::base::split_words(text).size();
}

// The processor and the text are made before the loop, so only the pipeline call is timed and all
// iterations share one processor.
void BM_ProcessDictation_300Words(benchmark::State& state) {
  Processor processor = make_processor();
  const std::string text = kDictation;
  for (auto _ : state) benchmark::DoNotOptimize(talmora::text::process_dictation(processor, text));
  state.counters["words"] = static_cast<double>(word_count(text));
  // The flag multiplies the value by the iterations and divides by the elapsed time: 300 words
  // over 1,000 iterations in 0.5 s would show 600,000 words/s. The counter above stays a plain
  // count per pass.
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(word_count(text)),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ProcessDictation_300Words)->Unit(benchmark::kMicrosecond);

void BM_ProcessText_10000Words(benchmark::State& state) {
  Processor processor = make_processor();
  // Built once outside the loop, since assembling 10,000 words would otherwise add to the measured
  // time.
  const std::string text = make_transcript(10000);
  for (auto _ : state) benchmark::DoNotOptimize(talmora::text::process_text(processor, text));
  state.counters["words"] = static_cast<double>(word_count(text));
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(word_count(text)),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ProcessText_10000Words)->Unit(benchmark::kMillisecond);

// Takes the same text as BM_ProcessDictation_300Words, so the gap between the two times comes from
// the pipelines, not the input.
void BM_ProcessText_300Words(benchmark::State& state) {
  Processor processor = make_processor();
  const std::string text = kDictation;
  for (auto _ : state) benchmark::DoNotOptimize(talmora::text::process_text(processor, text));
}
BENCHMARK(BM_ProcessText_300Words)->Unit(benchmark::kMicrosecond);

// Pairs with BM_ProcessText_10000Words in the same way, on an identical transcript.
void BM_ProcessDictation_10000Words(benchmark::State& state) {
  Processor processor = make_processor();
  const std::string text = make_transcript(10000);
  for (auto _ : state) benchmark::DoNotOptimize(talmora::text::process_dictation(processor, text));
}
BENCHMARK(BM_ProcessDictation_10000Words)->Unit(benchmark::kMillisecond);

void BM_BuildProcessor(benchmark::State& state) {
  // The whole make_processor call is timed: filling the entry and template vectors as well as
  // build_processor. The returned temporary dies at the end of the statement, so its destruction
  // counts too.
  for (auto _ : state) benchmark::DoNotOptimize(make_processor());
}
BENCHMARK(BM_BuildProcessor)->Unit(benchmark::kMicrosecond);

}  // namespace
