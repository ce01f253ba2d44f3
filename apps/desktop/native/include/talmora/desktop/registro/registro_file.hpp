#pragma once
// registro.txt, the diagnostic log in the application data folder: one line per
// dictation (session_log.hpp) and one per failure that a user was shown, with the
// library's own words that the user never sees. The file keeps the last 200 lines,
// the newest last. Safe from any thread: one line is written at a time.

#include <cstddef>
#include <string_view>

#include "talmora/desktop/app.hpp"

namespace talmora::desktop {

inline constexpr char kSessionLogFileName[] = "registro.txt";
inline constexpr std::size_t kSessionLogLines = 200;

// Appends "<seconds since 1970> <line>", keeping the last 200 lines, and rewrites the
// file atomically with LF line ends. A file that cannot be read as UTF-8 is replaced by
// the new line alone. No data folder, or a failed write: the line is lost silently.
void append_registro_line(const App& app, std::string_view line);

// "error <where>: <shown> (<detail>)", for a failure shown to the user as `shown`
// whose library said `detail`; nothing is written when there is no detail.
void log_library_failure(const App& app, std::string_view where, std::string_view shown,
                         std::string_view detail);

}  // namespace talmora::desktop
