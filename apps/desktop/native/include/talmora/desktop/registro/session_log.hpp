#pragma once
// The diagnostics of one dictation and its line in registro.txt: counts, timings and
// short fixed labels, never dictated words or audio. The file in the application data
// folder keeps the last 200 lines, the newest last.
//
// Thread safety: a SessionLog belongs to its session thread. One session writes the
// file at a time (a dictation cannot start while another is in progress).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/clock.hpp"
#include "talmora/desktop/app.hpp"
#include "talmora/desktop/registro/registro_file.hpp"

namespace talmora::desktop {

struct SessionTiming {
  std::string name;
  uint64_t ms = 0;

  bool operator==(const SessionTiming&) const = default;
};

struct SessionLog {
  std::vector<std::string> labels;  // each at most once, in the order of adding
  std::string detail;               // a failed typing's text or where the focus went
  std::vector<SessionTiming> timings;
  base::Clock::TimePoint started{};
  uint64_t audio_blocks = 0;
  uint64_t voiced_blocks = 0;
  uint64_t pending_words_max = 0;  // dictation never raises it
  float level_max = 0;

  // Adds the label unless it is there already.
  void add_label(std::string_view label);
  void add_timing(std::string_view name, base::Clock::Duration elapsed);
};

// Whole milliseconds of a duration (negative durations count as 0).
uint64_t whole_ms(base::Clock::Duration elapsed);

// The line without its time prefix: "dictado: <total> ms, bloques de audio ...".
std::string format_session_summary(const SessionLog& log, base::Clock::Duration total,
                                   uint64_t typed_chars);

// Appends "<seconds since 1970> <summary>" to registro.txt (append_registro_line).
void append_session_log(SessionLog log, const App& app, uint64_t typed_chars);

}  // namespace talmora::desktop
