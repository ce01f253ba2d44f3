/*
 * Pins down the text a dictation leaves in the log, byte for byte: first the summary line
 * formatted from a SessionLog, then registro.txt as lines are added to it. The file tests run on a
 * manual clock, so durations and the leading seconds are exact. Their helpers append one bare
 * dictation and rebuild the line expected for it; since that line carries the clock's present
 * time, it has to be built before the clock moves again.
 */
#include "talmora/desktop/registro/session_log.hpp"

#include <gtest/gtest.h>

#include "../settings/temp_app.hpp"

namespace talmora::desktop {
namespace {

using namespace std::chrono_literals;
using test_support::TempAppTest;

// Fills every optional part of the line: labels, timings and the closing detail. Timings must come
// out in the order they were added.
SessionLog example_log() {
  SessionLog log;
  log.audio_blocks = 410;
  log.voiced_blocks = 236;
  log.level_max = 0.1874f;
  log.add_label("cambió el foco");
  log.add_label("cambió el foco");  // each label once
  log.add_timing("grabación", 4100ms);
  // 760.999 ms must print as 760, so the value is cut and not rounded.
  log.add_timing("nube", 760ms + 999us);  // whole milliseconds
  log.add_timing("preparar y nube", 790ms);
  log.add_timing("corrector", 12ms);
  log.add_timing("desde soltar hasta escribir", 1130ms);
  log.detail = "otra ventana";
  return log;
}

TEST(SessionLogLine, PartsInOrderByteForByte) {
  struct Case {
    SessionLog log;
    uint64_t typed;
    std::string line;
  };
  // Left at its defaults, so it shows that the line ends after the character count when there are
  // no labels, timings or detail.
  SessionLog bare;
  SessionLog labels_only;
  labels_only.add_label("sin voz");
  labels_only.add_label("sesión cerrada");
  SessionLog timings_only;
  // Has one digit more than the line shows: 0.03181 prints as 0.0318.
  timings_only.level_max = 0.03181f;
  timings_only.add_timing("grabación", 2s);
  // The word "eventos:" introduces labels only. Without labels, as in the last row, the timings
  // follow the character count directly.
  const std::vector<Case> cases = {
      {example_log(), 0,
       "dictado: 5230 ms, bloques de audio 410, con voz 236, nivel máximo 0.1874, palabras "
       "pendientes máx 0, caracteres escritos 0, eventos: cambió el foco, grabación 4100 ms, nube "
       "760 ms, preparar y nube 790 ms, corrector 12 ms, desde soltar hasta escribir 1130 ms "
       "(otra ventana)"},
      {bare, 17,
       "dictado: 5230 ms, bloques de audio 0, con voz 0, nivel máximo 0.0000, palabras pendientes "
       "máx 0, caracteres escritos 17"},
      {labels_only, 0,
       "dictado: 5230 ms, bloques de audio 0, con voz 0, nivel máximo 0.0000, palabras pendientes "
       "máx 0, caracteres escritos 0, eventos: sin voz, sesión cerrada"},
      {timings_only, 3,
       "dictado: 5230 ms, bloques de audio 0, con voz 0, nivel máximo 0.0318, palabras pendientes "
       "máx 0, caracteres escritos 3, grabación 2000 ms"},
  };
  for (const auto& c : cases) {
    // 5230.7 ms must appear as 5230 in each row; rounding would give 5231.
    EXPECT_EQ(format_session_summary(c.log, 5230ms + 700us, c.typed), c.line);
  }
}

class SessionLogFile : public TempAppTest {
 protected:
  void SetUp() override {
    TempAppTest::SetUp();
    app_.clock = &clock_;
    std::filesystem::create_directories(data_);
  }
  std::string file() { return get(data_ / "registro.txt").value_or("<none>"); }
  // The start is noted before the clock advances, which gives the 1500 ms that new_line expects.
  // The line is then written at the later time.
  void append(uint64_t typed = 5) {
    SessionLog log;
    log.started = clock_.now();
    clock_.advance(1500ms);
    append_session_log(std::move(log), app_, typed);
  }
  // Matches an append only while the clock still stands where that append left it.
  std::string new_line(uint64_t typed = 5) {
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(clock_.wall_now().time_since_epoch())
            .count();
    return std::to_string(seconds) +
           " dictado: 1500 ms, bloques de audio 0, con voz 0, nivel máximo 0.0000, palabras "
           "pendientes máx 0, caracteres escritos " +
           std::to_string(typed);
  }
  // Both ends are included, so numbered(52, 250) yields 199 lines.
  static std::string numbered(int from, int to, const char* end = "\n") {
    std::string out;
    for (int i = from; i <= to; ++i) out += "linea " + std::to_string(i) + end;
    return out;
  }
  base::ManualClock clock_;
};

TEST_F(SessionLogFile, FirstLineMakesTheFile) {
  append(12);
  EXPECT_EQ(file(), new_line(12) + "\n");
}

// The user read the Spanish text; the log keeps what the library said beside it.
TEST_F(SessionLogFile, AFailureShownToTheUserKeepsTheLibrarysWordsBesideADictation) {
  append(3);
  log_library_failure(app_, "resumen", "El servidor de Norquill respondió con el error 500.",
                      "The requested URL returned error: 500");
  // With no words from the library there is nothing to keep, so this call adds no line.
  log_library_failure(app_, "resumen", "Sin detalle.", "");
  // The text before the first space is the time stamp. The clock has not moved since the append,
  // so the failure line carries the same one.
  const std::string seconds = new_line().substr(0, new_line().find(' '));
  EXPECT_EQ(file(), new_line(3) + "\n" + seconds +
                        " error resumen: El servidor de Norquill respondió con el error 500. "
                        "(The requested URL returned error: 500)\n");
}

TEST_F(SessionLogFile, KeepsTheLastTwoHundredLines) {
  struct Case {
    std::string existing;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {numbered(1, 200), numbered(2, 200)},      // full: the oldest goes
      {numbered(1, 250), numbered(52, 250)},     // edited by hand: the last 199 stay
      {numbered(1, 3, "\r\n"), numbered(1, 3)},  // CR LF rewritten as LF
      {"a\n\nb", "a\n\nb\n"},                    // empty lines inside stay, no final LF
      {"\xff\xfe no es UTF-8\n", ""},            // unreadable text is replaced
  };
  for (const auto& c : cases) {
    put(data_ / "registro.txt", c.existing);
    append();
    EXPECT_EQ(file(), c.kept + new_line() + "\n");
  }
}

// Tries an unset data folder, then one that does not exist. Neither append may throw, create the
// folder or write to the usual place instead.
TEST_F(SessionLogFile, NoDataFolderOrAFailedWriteLosesTheLineQuietly) {
  app_.paths.data_dir.reset();
  append();
  app_.paths.data_dir = data_ / "missing";
  append();
  EXPECT_FALSE(std::filesystem::exists(data_ / "missing"));
  EXPECT_FALSE(std::filesystem::exists(data_ / "registro.txt"));
}

}  // namespace
}  // namespace talmora::desktop
