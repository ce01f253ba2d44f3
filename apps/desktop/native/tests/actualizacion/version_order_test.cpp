/*
 * Tabulates pairs of versions with the sign their comparison must give under semantic version
 * precedence, including strings that are not valid versions.
 */
#include "talmora/desktop/actualizacion/version_order.hpp"

#include <gtest/gtest.h>

namespace talmora::desktop {
namespace {

TEST(VersionOrder, ComparesAsSemanticVersions) {
  struct Case {
    const char* a;
    const char* b;
    // Empty where the comparison has no answer: "1.0" has only two numbers, and "01.0.0" has a
    // leading zero.
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"0.1.10", "0.1.9", 1},
      {"0.1.9", "0.1.10", -1},
      {"1.2.3", "1.2.3", 0},
      {"2.0.0", "1.99.99", 1},
      {"1.0.0-beta.2", "1.0.0", -1},
      {"1.0.0", "1.0.0-rc.1", 1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.10", "1.0.0-alpha.9", 1},
      {"1.0.0-2", "1.0.0-alpha", -1},  // numeric identifiers sort before words
      {"1.0.0+build.7", "1.0.0", 0},
      {"1.0", "1.0.0", std::nullopt},
      {"01.0.0", "1.0.0", std::nullopt},
      {"1.0.0-", "1.0.0", std::nullopt},
      {"1.0.x", "1.0.0", std::nullopt},
      {"", "1.0.0", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = compare_versions(c.a, c.b);
    // Reduced to its sign, so compare_versions may return any positive or negative number.
    if (got) *got = *got < 0 ? -1 : *got > 0 ? 1 : 0;
    EXPECT_EQ(got, c.expected) << c.a << " vs " << c.b;
  }
  EXPECT_TRUE(is_newer_version("0.1.10", "0.1.9"));
  EXPECT_FALSE(is_newer_version("0.1.9", "0.1.9"));
  // An unreadable version counts as not newer.
  EXPECT_FALSE(is_newer_version("garbage", "0.1.9"));
}

}  // namespace
}  // namespace talmora::desktop
