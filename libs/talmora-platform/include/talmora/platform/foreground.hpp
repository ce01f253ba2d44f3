#pragma once
// What is in front: the active window, its process and its rectangle.
// Callable from any thread; each call is a short synchronous query.

#include <cstdint>
#include <optional>
#include <string>

#include "talmora/platform/geometry.hpp"

namespace talmora::platform {

struct ForegroundWindow {
  uint64_t window = 0;                // the window system's id; never 0 when known
  std::optional<int64_t> process_id;  // none when the window does not say

  bool operator==(const ForegroundWindow&) const = default;
};

enum class Elevation { kNo, kYes, kUnknown };

class ForegroundQuery {
 public:
  virtual ~ForegroundQuery() = default;
  virtual std::optional<ForegroundWindow> foreground_window() = 0;
  virtual std::optional<ScreenRect> window_rect(uint64_t window) = 0;
  // Lower-case file name of the process's program ("gedit"); none when unreadable.
  virtual std::optional<std::string> process_file_name(int64_t process_id) = 0;
  // Whether the process runs with more rights than this one (as another user, e.g.
  // root while we are not), so that it may refuse our synthetic input.
  virtual Elevation process_elevation(int64_t process_id) = 0;
};

}  // namespace talmora::platform
