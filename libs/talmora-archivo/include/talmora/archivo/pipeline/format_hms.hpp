#pragma once
// A position in a recording as the transcript and the stop messages write it.

#include <string>

namespace talmora::archivo {

// "HH:MM:SS", each part at least two digits, hours unbounded. Negative values and NaN
// count as 0; fractions are dropped; values beyond the 64-bit range count as its top.
std::string format_hms(double seconds);

}  // namespace talmora::archivo
