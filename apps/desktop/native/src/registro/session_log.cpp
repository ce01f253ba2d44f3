/*
 * Gathers the figures of one dictation and turns them into a single line of the log file. Labels
 * and timings pile up in the SessionLog; at the end the total is measured by the app's clock, the
 * line is formatted and then appended.
 */
#include "talmora/desktop/registro/session_log.hpp"

#include "talmora/desktop/registro/registro_file.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "talmora/base/file_io.hpp"
#include "talmora/base/unicode.hpp"

namespace talmora::desktop {

namespace {

// Fixed notation with four decimals, so 0.5 gives "0.5000"; the largest float takes 45 characters
// with sign and point, which the buffer holds.
std::string level_text(float level) {
  char buf[64];
  auto written =
      std::to_chars(buf, buf + sizeof buf, static_cast<double>(level), std::chars_format::fixed, 4);
  return std::string(buf, written.ptr);
}

}  // namespace

void SessionLog::add_label(std::string_view label) {
  if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.emplace_back(label);
}

void SessionLog::add_timing(std::string_view name, base::Clock::Duration elapsed) {
  timings.push_back({std::string(name), whole_ms(elapsed)});
}

// Fractions are cut off, so 1999 microseconds give 1; a negative span gives 0 instead of wrapping
// to a huge unsigned number.
uint64_t whole_ms(base::Clock::Duration elapsed) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

std::string format_session_summary(const SessionLog& log, base::Clock::Duration total,
                                   uint64_t typed_chars) {
  std::string line = "dictado: " + std::to_string(whole_ms(total)) + " ms, bloques de audio " +
                     std::to_string(log.audio_blocks) + ", con voz " +
                     std::to_string(log.voiced_blocks) + ", nivel máximo " +
                     level_text(log.level_max) + ", palabras pendientes máx " +
                     std::to_string(log.pending_words_max) + ", caracteres escritos " +
                     std::to_string(typed_chars);
  // Labels "a" and "b" give ", eventos: a;b"; without labels the part is left out.
  for (std::size_t i = 0; i < log.labels.size(); ++i) {
    line += i == 0 ? ", eventos: " : ", ";
    line += log.labels[i];
  }
  for (const auto& timing : log.timings) {
    line += ", " + timing.name + " " + std::to_string(timing.ms) + " ms";
  }
  if (!log.detail.empty()) line += " (" + log.detail + ")";
  return line;
}

// `started` must be a reading of this same clock, or the total means nothing.
void append_session_log(SessionLog log, const App& app, uint64_t typed_chars) {
  append_registro_line(app,
                       format_session_summary(log, app.clock->now() - log.started, typed_chars));
}

}  // namespace talmora::desktop
