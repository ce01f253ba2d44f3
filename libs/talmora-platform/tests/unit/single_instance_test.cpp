#include "talmora/platform/single_instance.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "talmora/base/clock.hpp"

namespace talmora::platform {
namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("talmora-instance-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SingleInstanceTest, SecondStartHandsOverToTheRunningOneUntilItEnds) {
  std::atomic<int> activations{0};
  auto first = acquire_single_instance(dir_, [&] { ++activations; });
  ASSERT_TRUE(first.ok()) << first.error().message;
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstanceGuard>>(*first));
  EXPECT_EQ(fs::status(dir_).permissions() & fs::perms::all, fs::perms::owner_all);

  for (int start = 1; start <= 2; ++start) {
    auto later = acquire_single_instance(dir_, [] { FAIL() << "a later start never listens"; });
    ASSERT_TRUE(later.ok()) << later.error().message;
    EXPECT_TRUE(std::holds_alternative<OtherInstanceNotified>(*later));
    // The hand-over is acknowledged only after the running instance has read it; its
    // handler runs right after, on the guard's thread.
    auto& clock = base::system_clock();
    const auto deadline = clock.now() + std::chrono::seconds(5);
    while (activations.load() < start && clock.now() < deadline) {
      clock.sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(activations.load(), start);
  }

  // Once the running instance has ended, the next start runs (a stale socket file
  // does not stop it).
  first = base::error("ended");
  auto next = acquire_single_instance(dir_, [] {});
  ASSERT_TRUE(next.ok()) << next.error().message;
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstanceGuard>>(*next));
}

TEST_F(SingleInstanceTest, RefusesAFolderPathThatIsAFile) {
  fs::create_directories(dir_.parent_path());
  { std::ofstream(dir_.string()) << "x"; }
  auto outcome = acquire_single_instance(dir_, [] {});
  EXPECT_FALSE(outcome.ok());
  fs::remove(dir_);
}

}  // namespace
}  // namespace talmora::platform
