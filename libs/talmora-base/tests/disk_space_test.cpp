/*
 * Compares the free-space figure of a nested folder with that of its volume, read from the real
 * temporary folder, and checks that a missing or empty path gives no figure.
 */
#include "talmora/base/disk_space.hpp"

#include <gtest/gtest.h>

namespace talmora::base {
namespace {

TEST(FreeDiskSpace, GivesTheFigureOfTheVolumeHoldingAnExistingFolder) {
  auto tmp = std::filesystem::temp_directory_path();
  auto dir = tmp / ("free-space-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "a" / "b");
  auto deep = free_disk_space(dir / "a" / "b");
  auto top = free_disk_space(tmp);
  // Removed before the ASSERTs, as a failing one leaves the test at once.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(deep.has_value());
  ASSERT_TRUE(top.has_value());
  EXPECT_GT(*deep, 0u);
  // Same volume; other programs may write meanwhile.
  uint64_t diff = *deep > *top ? *deep - *top : *top - *deep;
  EXPECT_LT(diff, 256u * 1024 * 1024);
}

TEST(FreeDiskSpace, GivesNothingForAMissingPath) {
  EXPECT_FALSE(free_disk_space("/no/such/folder/at/all").has_value());
  EXPECT_FALSE(free_disk_space("").has_value());
}

}  // namespace
}  // namespace talmora::base
