/*
 * Converts a float to JSON through its shortest decimal text, so that 0.1f becomes 0.1 and not
 * 0.10000000149011612; NaN and infinities become null.
 */
#include "talmora/desktop/dictation/float_json.hpp"

#include <charconv>
#include <cmath>

namespace talmora::desktop {

base::JsonValue float_json(float value) {
  if (!std::isfinite(value)) return nullptr;
  char buf[32];
  auto written = std::to_chars(buf, buf + sizeof buf, value);
  double as_double = 0;
  std::from_chars(buf, written.ptr, as_double);
  return as_double;
}

}  // namespace talmora::desktop
