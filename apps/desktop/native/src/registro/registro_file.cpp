/*
 * Keeps a text log by rewriting it whole: an append reads the old lines, adds one with its time in
 * seconds, drops the oldest beyond a limit and replaces the file atomically. Library failures are
 * put into one line and take the same way.
 */
#include "talmora/desktop/registro/registro_file.hpp"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "talmora/base/file_io.hpp"
#include "talmora/base/unicode.hpp"

namespace talmora::desktop {

namespace {

// The file's lines: split at LF, one CR before each LF removed; a final LF gives no
// empty last line, empty lines inside stay.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  // For "a\r\n\nb" the lines are "a", "" and "b"; a CR at the end of the text with no LF after it
  // stays.
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

void append_registro_line(const App& app, std::string_view line) {
  if (!app.paths.data_dir) return;
  // Held from the read to the write, or two threads could start from the same old text and one
  // line would be lost.
  static std::mutex one_writer;
  std::lock_guard lock(one_writer);
  const auto path = *app.paths.data_dir / kSessionLogFileName;

  // A file that cannot be read or is not UTF-8 counts as empty, so the new line replaces its
  // content.
  std::vector<std::string> lines;
  if (auto text = base::read_file(path); text && base::is_valid_utf8(*text)) {
    lines = split_lines(*text);
  }
  auto since_epoch = app.clock->wall_now().time_since_epoch();
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  lines.push_back(std::to_string(seconds < 0 ? 0 : seconds) + " " + std::string(line));
  if (lines.size() > kSessionLogLines) {
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kSessionLogLines));
  }

  std::string out;
  for (const auto& kept : lines) {
    out += kept;
    out += '\n';
  }
  (void)base::write_file_atomic(path, out);
}

void log_library_failure(const App& app, std::string_view where, std::string_view shown,
                         std::string_view detail) {
  if (detail.empty()) return;
  std::string line = "error ";
  line += where;
  line += ": ";
  line += shown;
  line += " (";
  line += detail;
  line += ")";
  append_registro_line(app, line);
}

}  // namespace talmora::desktop
