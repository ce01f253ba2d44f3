/*
 * Checks the order of component versions, comparing each unequal pair in both directions so that a
 * comparison that ignores the order of its arguments fails.
 */
#include "talmora/desktop/componentes/component_version.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talmora::desktop {
namespace {

TEST(ComponentVersions, CompareFieldByFieldWithNumbersAsNumbers) {
  struct Case {
    std::string lower;
    std::string higher;
  };
  // Text order would put "2.10" before "2.9". The last pair does not fit in 64 bits, so large
  // fields must compare correctly without overflowing.
  const std::vector<Case> ordered = {
      {"1.0", "2.0"},         {"9", "10"},
      {"2.9", "2.10"},        {"6.4", "6.4.1"},
      {"1.0", "1.0.0.1"},     {"0.9.99", "1.0"},
      {"2024-05", "2024-06"}, {"1.0-beta", "1.0-rc"},
      {"1.a", "1.b"},         {"99999999999999999999", "100000000000000000000"},
  };
  for (const auto& c : ordered) {
    EXPECT_TRUE(compare_component_versions(c.lower, c.higher) < 0) << c.lower << " < " << c.higher;
    EXPECT_TRUE(compare_component_versions(c.higher, c.lower) > 0) << c.higher << " > " << c.lower;
  }
  // Missing trailing fields count as zero, and leading zeros do not matter.
  for (auto [a, b] : std::vector<std::pair<std::string, std::string>>{
           {"2", "2.0"}, {"2.0", "2.0.0"}, {"1.07", "1.7"}, {"6.4", "6.4"}}) {
    EXPECT_TRUE(compare_component_versions(a, b) == 0) << a << " == " << b;
  }
}

}  // namespace
}  // namespace talmora::desktop
