// Typing into a GTK text field through XTest with the focus guard, and reading the caret
// context through AT-SPI. Needs the X session of scripts/test.d/desktop.sh; run it as
//   TALMORA_DESKTOP_COMMAND=build/release/bench/talmora_typing_bench
//   bash scripts/test.d/desktop.sh

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "child_app.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/inject/locate/caret_location.hpp"
#include "talmora/inject/typing/typing_target.hpp"
#include "talmora/platform/linux/linux_backend.hpp"

namespace {

using namespace talmora;

// About 200 characters of a dictation, with accents, digits and punctuation.
constexpr const char* kParagraph =
    "Paciente de 45 años que consulta por dolor abdominal de 3 días, con fiebre de 38,5 °C y "
    "náuseas. Se indica acetaminofén 500 mg cada 8 horas y control en 48 horas si persiste. ";

struct Session {
  std::unique_ptr<platform::testing::TextFieldApp> field;
  std::unique_ptr<platform::ForegroundQuery> foreground;
  std::unique_ptr<platform::Accessibility> accessibility;
  std::unique_ptr<platform::KeyInjector> keys;

  inject::Desktop desktop() const {
    return inject::Desktop{foreground.get(), accessibility.get(), keys.get(),
                           &base::system_clock()};
  }
};

std::unique_ptr<Session> open_session(benchmark::State& state) {
  if (!std::getenv("DISPLAY") || !std::getenv("TALMORA_DESKTOP_SESSION")) {
    state.SkipWithError("needs the X session of scripts/test.d/desktop.sh");
    return nullptr;
  }
  auto s = std::make_unique<Session>();
  s->field = std::make_unique<platform::testing::TextFieldApp>();
  auto f = platform::linux_backend::create_x11_foreground_query();
  auto a = platform::linux_backend::create_atspi_accessibility(std::chrono::milliseconds(800));
  auto k = platform::linux_backend::create_x11_key_injector();
  if (!s->field->wait_focused() || !f.ok() || !a.ok() || !k.ok()) {
    state.SkipWithError("no text field or no desktop services");
    return nullptr;
  }
  s->foreground = std::move(f.value());
  s->accessibility = std::move(a.value());
  s->keys = std::move(k.value());
  const pid_t pid = s->field->pid();
  if (!platform::testing::eventually([&] {
        auto e = s->accessibility->focused_element();
        return e && e->process_id == pid;
      })) {
    state.SkipWithError("the field never took the focus");
    return nullptr;
  }
  return s;
}

// Characters per second into the field, focus checks included; each iteration types
// the paragraph and waits until the field holds all of it.
void BM_TypeIntoGtkField(benchmark::State& state) {
  auto session = open_session(state);
  if (!session) return;
  const size_t chars = base::count_chars(kParagraph);
  std::string expected;
  for (auto _ : state) {
    auto target = inject::anchor_typing_target(session->desktop());
    auto outcome = inject::apply_typing_edit(target, {kParagraph});
    if (!outcome.ok()) {
      state.SkipWithError(outcome.error->c_str());
      return;
    }
    expected += kParagraph;
    if (!platform::testing::eventually([&] { return session->field->text() == expected; })) {
      state.SkipWithError("the text did not arrive whole");
      return;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * chars));
  state.counters["chars_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * chars), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TypeIntoGtkField)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// What a dictation reads before the user speaks: the four characters before the caret
// (the typist's context) and the caret rectangle (the bubble's place).
void BM_ReadCaretContext(benchmark::State& state) {
  auto session = open_session(state);
  if (!session) return;
  if (!session->keys->type_text("Hola.").ok()) {
    state.SkipWithError("typing failed");
    return;
  }
  platform::testing::eventually([&] { return session->field->text() == "Hola."; });
  for (auto _ : state) {
    auto before = inject::text_before_caret(session->desktop(), 4);
    auto caret = inject::caret_rect(session->desktop());
    if (!before || *before != "ola." || !caret) {
      state.SkipWithError("the caret context could not be read");
      return;
    }
    benchmark::DoNotOptimize(caret);
  }
}
BENCHMARK(BM_ReadCaretContext)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
