#pragma once
// Texts typed by the shortcut instead of a dictation: a short armed text (the
// certificate text, or a dictation kept ready after a failed typing) and a long text
// (a transcript's paragraphs) cut into pieces, typed piece by piece, paused by a
// failure and resumed at the next press. Each is typed on a writer thread that the
// controller starts and joins; neither types into the program's own windows.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "talmora/desktop/app.hpp"
#include "talmora/desktop/dictation/dictation_services.hpp"

namespace talmora::desktop {

// The armed long text: its pieces (none: nothing armed) and how many are typed.
struct LongTextState {
  std::mutex mutex;
  std::optional<std::vector<std::string>> pieces;
  uint64_t position = 0;
};

// Each word with the space after it, one line-feed piece between lines and two between
// paragraphs. Only U+0020 and the line feed split.
std::vector<std::string> long_text_pieces(const std::vector<std::string>& paragraphs);

// Arms the paragraphs (none, or no pieces: disarms) and sends longArmed.
void arm_long_text(const App& app, LongTextState& state,
                   const std::optional<std::vector<std::string>>& paragraphs);

// Types the armed long text from its position; clears `writer_running` at its end.
void write_long_text(const App& app, const DictationServices& services, LongTextState& state,
                     std::atomic<bool>& writer_running);

// Types a short armed text once; the text is wiped in every case.
void write_armed_text(const App& app, const DictationServices& services, std::string text,
                      bool constancia);

// Progress is reported at most this often while a long text is typed.
inline constexpr std::chrono::milliseconds kLongProgressEvery{300};

}  // namespace talmora::desktop
