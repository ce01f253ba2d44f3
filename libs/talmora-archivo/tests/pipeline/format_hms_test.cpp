/*
 * Checks format_hms against a table of seconds and expected texts, in which fractions are dropped
 * and negative or NaN input reads as zero.
 */
#include "talmora/archivo/pipeline/format_hms.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace talmora::archivo {
namespace {

TEST(FormatHms, TruncatedZeroPaddedHoursUnbounded) {
  // Infinity and 1e30 share one text, which is 2^64 - 1 seconds: 5124095576030431 * 3600 + 15 =
  // 18446744073709551615.
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},
      {59.99, "00:00:59"},
      {75.9, "00:01:15"},
      {610.2, "00:10:10"},
      {3661.5, "01:01:01"},
      {360000, "100:00:00"},
      {-5, "00:00:00"},
      {-inf, "00:00:00"},
      {std::numeric_limits<double>::quiet_NaN(), "00:00:00"},
      {1e30, "5124095576030431:00:15"},
      {inf, "5124095576030431:00:15"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_hms(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace talmora::archivo
