/*
 * Writes a duration as hours, minutes and seconds without the fraction, so 3725.9 gives 01:02:05.
 */
#include "talmora/archivo/pipeline/format_hms.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace talmora::archivo {

std::string format_hms(double seconds) {
  uint64_t whole = 0;
  // Converting 2^64 or more to uint64_t is undefined, hence the clamp. Negatives and NaN fail both
  // tests and give zero.
  if (seconds >= 18446744073709551616.0) {  // 2^64
    whole = std::numeric_limits<uint64_t>::max();
  } else if (seconds > 0) {
    whole = static_cast<uint64_t>(seconds);
  }
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%02llu:%02llu:%02llu",
                static_cast<unsigned long long>(whole / 3600),
                static_cast<unsigned long long>(whole / 60 % 60),
                static_cast<unsigned long long>(whole % 60));
  return buffer;
}

}  // namespace talmora::archivo
