// The text path's costs, each beside a plain Hunspell check of the same words with the
// same embedded dictionary, measured in this run (counters "plain_us" and "x_plain": the
// benchmark's time per iteration divided by the plain check's). Both are CPU time of the
// measuring thread, which a machine shared with other work disturbs least.
//
// Rows: the dictation pipeline with a warm speller; the first dictation after building a
// processor for a user with words and templates; building that processor (time and heap
// it adds), also for a user with 10,000 templates of whom 200 are kept; review_terms on
// short dictations (per word); one 32,000-letter word; the template search asked once per
// arriving word; applying a LanguageTool reply of 1 MB; process_text on transcripts of
// 100,000 and 1,000,000 words (how its time grows); first dictations on 8 threads sharing a
// fresh speller.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <hunspell.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "medical_dictation.hpp"
#include "talmora/base/heap_reuse.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/languagetool/lt_accent_check.hpp"
#include "talmora/text/languagetool/lt_reply.hpp"
#include "talmora/text/pipeline/processor.hpp"
#include "talmora/text/spelling/speller.hpp"
#include "talmora/text/terms/review_terms.hpp"
#include "talmora/text/terms/term_index.hpp"

namespace {

using namespace talmora;
using Clock = std::chrono::steady_clock;

// The heap behaves as in the program, which sets this at its start.
[[maybe_unused]] const bool kProgramHeap = (base::keep_freed_heap_for_reuse(), true);

// CPU time of the calling thread.
struct ThreadClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ThreadClock>;
  static time_point now() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
  }
};

// Short finished dictations, as the term review sees them one after another.
constexpr std::string_view kShortNotes[] = {
    "Paciente de 54 años que consulta por dolor en hipocondrio derecho de tres días de "
    "evolución, con náuseas y vómito.",
    "Antecedente de hipertensión arterial en manejo con losartán y amlodipino, diabetes "
    "mellitus con metformina.",
    "Al examen físico abdomen blando, depresible, doloroso a la palpación en región lumbar "
    "derecha, sin signos de irritación peritoneal.",
    "Se solicita cuadro hemático, sodio 140, potasio 3,5, albúmina y ecografía de abdomen.",
    "Se indica acetaminofén, hidralazina si la tensión sube, y control por consulta externa "
    "con resultados del tercio distal del radio.",
    "Se inicia tramadol y omeprazol; se suspende ibuprofeno por gastritis. Control de "
    "creatinina y radiografía de tórax.",
};

// A user with 300 dictionary entries.
std::vector<text::UserEntry> user_entries() {
  std::vector<text::UserEntry> entries;
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(i);
    if (i % 3 == 0) {
      entries.push_back({"", "Término" + n});
    } else {
      entries.push_back({"forma dictada " + n, "Forma Escrita " + n});
    }
  }
  return entries;
}

// `count` templates (a stored list keeps only the first 200).
std::vector<text::Template> user_templates(std::size_t count = 25) {
  std::vector<text::Template> templates;
  templates.push_back({"control prenatal", "Control prenatal: sin hallazgos anormales."});
  for (std::size_t i = 1; i < count; ++i) {
    templates.push_back({"nota " + std::to_string(i),
                         "Texto de la nota número " + std::to_string(i) + " con hallazgos."});
  }
  return templates;
}

const std::shared_ptr<const text::Speller>& warm_speller() {
  static const auto built = text::build_speller();
  return built;
}

// The engine alone, loaded from the same adjusted files.
Hunspell& plain_engine() {
  static Hunspell engine(TALMORA_ES_CO_DIR "/es_CO.aff", TALMORA_ES_CO_DIR "/es_CO.dic");
  return engine;
}

// Microseconds of one plain check of each word of the texts, the median of 15 rounds.
double plain_check_us(const std::vector<std::string_view>& texts) {
  std::vector<std::string> words;
  for (std::string_view text : texts) {
    for (std::string_view word : base::split_words(text)) words.emplace_back(word);
  }
  Hunspell& engine = plain_engine();
  std::vector<double> rounds;
  for (int round = 0; round < 15; ++round) {
    const auto start = ThreadClock::now();
    int known = 0;
    for (const std::string& word : words) known += engine.spell(word) ? 1 : 0;
    benchmark::DoNotOptimize(known);
    rounds.push_back(std::chrono::duration<double, std::micro>(ThreadClock::now() - start).count());
  }
  std::nth_element(rounds.begin(), rounds.begin() + 7, rounds.end());
  return rounds[7];
}

// Times the benchmark's measured part itself, so that its ratio to the plain check can be
// reported in the same run.
class Stopwatch {
 public:
  void start() { started_ = ThreadClock::now(); }
  void stop() { total_ += ThreadClock::now() - started_; }
  double microseconds() const { return std::chrono::duration<double, std::micro>(total_).count(); }

 private:
  ThreadClock::time_point started_;
  ThreadClock::duration total_{};
};

void report_against_plain(benchmark::State& state, const Stopwatch& watch,
                          const std::vector<std::string_view>& texts) {
  const double plain = plain_check_us(texts);
  const double per_iteration = watch.microseconds() / static_cast<double>(state.iterations());
  state.counters["plain_us"] = plain;
  state.counters["x_plain"] = per_iteration / plain;
}

void BM_DictationWarmSpeller(benchmark::State& state, std::string_view text) {
  const text::Processor processor = text::build_processor({}, {}, false, warm_speller());
  benchmark::DoNotOptimize(text::process_dictation(processor, text));
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    benchmark::DoNotOptimize(text::process_dictation(processor, text));
    watch.stop();
  }
  report_against_plain(state, watch, {text});
}
BENCHMARK_CAPTURE(BM_DictationWarmSpeller, dictation, bench::kDictation)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DictationWarmSpeller, unaccented, bench::kUnaccentedDictation)
    ->Unit(benchmark::kMicrosecond);

// A user's processor is built (not timed) from the long-lived speller, and its first
// dictation timed.
void BM_FirstDictationAfterUserProcessor(benchmark::State& state, std::string_view text) {
  const auto entries = user_entries();
  const auto templates = user_templates();
  benchmark::DoNotOptimize(
      text::process_dictation(text::build_processor({}, {}, false, warm_speller()), text));
  std::optional<text::Processor> processor;
  Stopwatch watch;
  for (auto _ : state) {
    state.PauseTiming();
    processor.reset();
    processor = text::build_processor(entries, templates, false, warm_speller());
    state.ResumeTiming();
    watch.start();
    benchmark::DoNotOptimize(text::process_dictation(*processor, text));
    watch.stop();
  }
  report_against_plain(state, watch, {text});
}
BENCHMARK_CAPTURE(BM_FirstDictationAfterUserProcessor, dictation, bench::kDictation)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_FirstDictationAfterUserProcessor, unaccented, bench::kUnaccentedDictation)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

// Building a user's processor from the long-lived speller, for a user with 25 templates
// and for one with 10,000; "heap_MB" is what it keeps.
void BM_BuildUserProcessor(benchmark::State& state) {
  const auto entries = user_entries();
  const auto templates = user_templates(static_cast<std::size_t>(state.range(0)));
  warm_speller();
  double kept = 0;
  Stopwatch watch;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    watch.start();
    text::Processor processor = text::build_processor(entries, templates, false, warm_speller());
    watch.stop();
    kept = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
    benchmark::DoNotOptimize(processor);
  }
  state.counters["heap_MB"] = kept / (1024.0 * 1024.0);
  report_against_plain(state, watch, {bench::kDictation});
}
BENCHMARK(BM_BuildUserProcessor)->Arg(25)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The same index reviews one short dictation after another: "us_per_word".
void BM_ReviewShortDictations(benchmark::State& state) {
  static const text::TermIndex index = text::build_term_index();
  std::size_t words = 0;
  for (std::string_view note : kShortNotes) words += base::split_words(note).size();
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    for (std::string_view note : kShortNotes) {
      benchmark::DoNotOptimize(text::review_terms(index, note));
    }
    watch.stop();
  }
  std::vector<std::string_view> texts(std::begin(kShortNotes), std::end(kShortNotes));
  report_against_plain(state, watch, texts);
  state.counters["us_per_word"] =
      watch.microseconds() / static_cast<double>(state.iterations() * words);
}
BENCHMARK(BM_ReviewShortDictations)->Unit(benchmark::kMicrosecond);

// One "word" of 32,000 letters, no spaces, through the dictation pipeline.
void BM_DictationOneLongWord(benchmark::State& state) {
  std::string word;
  while (word.size() < 32'000) word += "tambien";
  word.resize(32'000);
  const text::Processor processor = text::build_processor({}, {}, false, warm_speller());
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    benchmark::DoNotOptimize(text::process_dictation(processor, word));
    watch.stop();
  }
  report_against_plain(state, watch, {word});
}
BENCHMARK(BM_DictationOneLongWord)->Unit(benchmark::kMillisecond)->Iterations(1);

// The typist asks for the template cut once per arriving word of a dictation of n words.
void BM_FindTemplatePerArrivingWord(benchmark::State& state) {
  const text::Processor processor =
      text::build_processor(user_entries(), user_templates(), false, nullptr);
  const std::vector<std::string_view> source = base::split_words(bench::kDictation);
  std::vector<std::string> all;
  while (all.size() < static_cast<std::size_t>(state.range(0))) {
    all.emplace_back(source[all.size() % source.size()]);
  }
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    std::vector<std::string> words;
    std::size_t cuts = 0;
    for (const std::string& word : all) {
      words.push_back(word);
      cuts += text::processor_find_template(processor, words, words.size());
    }
    benchmark::DoNotOptimize(cuts);
    watch.stop();
  }
  std::string joined;
  for (const std::string& word : all) joined += word + ' ';
  report_against_plain(state, watch, {joined});
}
BENCHMARK(BM_FindTemplatePerArrivingWord)
    ->Arg(300)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A reply of more than 1 MB with one accent match on every sentence.
void BM_ApplyMegabyteLanguageToolReply(benchmark::State& state) {
  const std::string sentence = "no sé que hacer. ";
  std::string text;
  std::string body = R"({"matches":[)";
  for (std::size_t i = 0; i < 20'000; ++i) {
    text += sentence;
    if (i > 0) body += ",";
    body += R"({"offset":)" + std::to_string(i * 17 + 6) +
            R"(,"length":3,"replacements":[{"value":"qué"}],"rule":{"id":"QUE_TILDE1"},)"
            R"("message":"Falta una tilde en la palabra interrogativa o exclamativa."})";
  }
  body += "]}";
  const auto reply = text::read_check_response(body);
  if (!reply) {
    state.SkipWithError("reply not read");
    return;
  }
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    benchmark::DoNotOptimize(text::apply_accent_matches(text, *reply, nullptr));
    watch.stop();
  }
  report_against_plain(state, watch, {text});
  state.counters["reply_MB"] = static_cast<double>(body.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ApplyMegabyteLanguageToolReply)->Unit(benchmark::kMillisecond)->Iterations(1);

// A recording's transcript of `words` words, made of the two benchmark dictations.
std::string transcript(std::size_t words) {
  std::vector<std::string_view> source = base::split_words(bench::kDictation);
  const std::vector<std::string_view> more = base::split_words(bench::kUnaccentedDictation);
  source.insert(source.end(), more.begin(), more.end());
  std::string text;
  for (std::size_t i = 0; i < words; ++i) {
    if (i > 0) text += ' ';
    text += source[i % source.size()];
  }
  return text;
}

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// process_text, as a recording job runs it, on 100,000 and on 1,000,000 words: "exponent"
// is how the time grows (1 for linear), "us_per_word" and "faults" (minor page faults of
// one run) are given for both sizes. The short transcript runs ten times for each long
// one, so that both sizes process as many words under the same load.
void BM_ProcessTextGrowth(benchmark::State& state) {
  const text::Processor processor = text::build_processor({}, {}, false, warm_speller());
  const std::string small = transcript(100'000);
  const std::string large = transcript(1'000'000);
  benchmark::DoNotOptimize(text::process_text(processor, small));
  double small_us = 0;
  double large_us = 0;
  long small_faults = 0;
  long large_faults = 0;
  const auto run = [&](const std::string& text, double& us, long& faults) {
    const long faults_before = minor_faults();
    const auto start = ThreadClock::now();
    benchmark::DoNotOptimize(text::process_text(processor, text));
    us += std::chrono::duration<double, std::micro>(ThreadClock::now() - start).count();
    faults += minor_faults() - faults_before;
  };
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) run(small, small_us, small_faults);
    run(large, large_us, large_faults);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["us_per_word_100k"] = small_us / n / 1'000'000;
  state.counters["us_per_word_1M"] = large_us / n / 1'000'000;
  state.counters["faults_100k"] = static_cast<double>(small_faults) / n / 10;
  state.counters["faults_1M"] = static_cast<double>(large_faults) / n;
  state.counters["exponent"] = 1 + std::log10(large_us / small_us);
}
BENCHMARK(BM_ProcessTextGrowth)->Unit(benchmark::kMillisecond)->Iterations(3);

// Eight different dictations on a fresh speller (built, not timed), processed by one
// thread after the other or by eight threads at once. "x_one_thread" is the speed-up with
// a speller of eight engines, "x_one_thread_one_engine" with the program's one engine.
std::vector<std::string> eight_dictations() {
  const std::vector<std::string_view> words = base::split_words(bench::kUnaccentedDictation);
  const std::vector<std::string_view> more = base::split_words(bench::kDictation);
  std::vector<std::string> texts(8);
  for (std::size_t t = 0; t < 8; ++t) {
    // Each one starts elsewhere in the two notes, so that they share only some words.
    const std::vector<std::string_view>& from = t % 2 == 0 ? words : more;
    for (std::size_t i = 0; i < from.size(); ++i) {
      texts[t] += std::string(from[(i + t * 37) % from.size()]) + ' ';
    }
  }
  return texts;
}

// The threads are started before the clock (starting a thread costs hundreds of
// microseconds here, as much as a dictation) and wait for one signal to begin.
double fresh_speller_round_us(const std::vector<std::string>& texts, std::size_t threads,
                              std::size_t engines) {
  const auto speller = text::build_speller(engines);
  const text::Processor processor = text::build_processor({}, {}, false, speller);
  if (threads == 1) {
    const auto start = Clock::now();
    for (const std::string& text : texts) {
      benchmark::DoNotOptimize(text::process_dictation(processor, text));
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  const auto count = static_cast<std::ptrdiff_t>(texts.size());
  std::latch started(count);
  std::latch go(1);
  std::latch done(count);
  std::vector<std::jthread> workers;
  for (const std::string& text : texts) {
    workers.emplace_back([&processor, &text, &started, &go, &done] {
      started.count_down();
      go.wait();
      benchmark::DoNotOptimize(text::process_dictation(processor, text));
      done.count_down();
    });
  }
  started.wait();
  const auto start = Clock::now();
  go.count_down();
  done.wait();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_FirstDictationsEightThreads(benchmark::State& state) {
  const std::vector<std::string> texts = eight_dictations();
  double one = 0;
  double eight = 0;
  double eight_one_engine = 0;
  for (auto _ : state) {
    state.PauseTiming();
    one += fresh_speller_round_us(texts, 1, 1);
    eight += fresh_speller_round_us(texts, 8, 8);
    eight_one_engine += fresh_speller_round_us(texts, 8, 1);
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["one_thread_us"] = one / n;
  state.counters["eight_threads_us"] = eight / n;
  state.counters["x_one_thread"] = one / eight;
  state.counters["x_one_thread_one_engine"] = one / eight_one_engine;
  std::vector<std::string_view> views(texts.begin(), texts.end());
  const double plain = plain_check_us(views);
  state.counters["plain_us"] = plain;
  state.counters["x_plain"] = (eight / n) / plain;
}
BENCHMARK(BM_FirstDictationsEightThreads)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
