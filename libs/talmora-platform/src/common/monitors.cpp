/*
 * Picks a monitor from a list and maps asset paths and sample formats to their names, with a
 * fallback wherever nothing matches.
 */
#include <algorithm>
#include <array>
#include <utility>

#include "talmora/platform/audio_capture.hpp"
#include "talmora/platform/shell.hpp"

namespace talmora::platform {

namespace {
// The right and bottom edges are outside: with x 0 and width 1920, 1919 is in and 1920 belongs to
// a neighbour that starts there.
bool contains(const ScreenRect& r, double x, double y) {
  return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}
}  // namespace

// The first monitor marked primary, else the first in the list; none only for an empty list.
std::optional<MonitorInfo> primary_monitor(const std::vector<MonitorInfo>& monitors) {
  for (const auto& m : monitors) {
    if (m.primary) return m;
  }
  if (!monitors.empty()) return monitors.front();
  return std::nullopt;
}

std::optional<MonitorInfo> monitor_at(const std::vector<MonitorInfo>& monitors, double x,
                                      double y) {
  for (const auto& m : monitors) {
    if (contains(m.bounds, x, y)) return m;
  }
  // A point in a gap or off every screen gets the primary monitor, so a caller has a monitor
  // unless the list is empty.
  return primary_monitor(monitors);
}

std::string content_type_for_path(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  for (const auto& [ext, type] : kTypes) {
    // Compares the path's end with case, dot included: "/app.mjs" does not match ".js", and
    // "/A.PNG" falls through to the generic type.
    if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) {
      return std::string(type);
    }
  }
  return "application/octet-stream";
}

const char* sample_format_name(SampleFormat format) {
  switch (format) {
    case SampleFormat::kF32:
      return "f32";
    case SampleFormat::kI32:
      return "i32";
    case SampleFormat::kI16:
      return "i16";
    case SampleFormat::kU16:
      return "u16";
  }
  return "unknown";
}

}  // namespace talmora::platform
