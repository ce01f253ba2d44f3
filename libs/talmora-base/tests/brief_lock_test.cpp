/*
 * Stresses BriefLock and ShardedMemo from eight threads at once, after or before simple checks on
 * one thread. The threads live in inner scopes, whose end joins them, so the final counts are read
 * when no one is writing.
 */
#include "talmora/base/brief_lock.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "talmora/base/sharded_memo.hpp"

namespace talmora::base {
namespace {

TEST(BriefLock, KeepsThreadsOutOfEachOthersWork) {
  BriefLock lock;
  long counter = 0;  // guarded only by the lock
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < 20000; ++i) {
          std::lock_guard guard(lock);
          // The increment is a read and a write; without exclusion, updates would be lost and the
          // total would fall short of 160000.
          ++counter;
        }
      });
    }
  }
  EXPECT_EQ(counter, 8 * 20000);

  std::unique_lock held(lock);
  // The attempt comes from a second thread because this one already holds the lock.
  std::jthread other([&] { EXPECT_FALSE(lock.try_lock()); });
  other.join();
  held.unlock();
  EXPECT_TRUE(lock.try_lock());
  lock.unlock();
}

TEST(ShardedMemo, RemembersAnswersFromManyThreadsWithinItsBound) {
  constexpr std::size_t kCapacity = 320;
  ShardedMemo<std::optional<int>> memo(kCapacity);
  EXPECT_EQ(memo.find("uno"), std::nullopt);
  memo.insert("uno", 1);
  memo.insert("none", std::nullopt);
  memo.insert("uno", 11);  // replaces
  // The outer optional says whether the key was found, the inner one is the remembered answer.
  EXPECT_EQ(memo.find("uno"), std::optional<std::optional<int>>(11));
  // a remembered none is an answer, not a miss
  EXPECT_EQ(memo.find("none"), std::optional<std::optional<int>>(std::in_place, std::nullopt));
  memo.clear();
  EXPECT_EQ(memo.find("uno"), std::nullopt);

  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&memo] {
        for (int i = 0; i < 2000; ++i) {
          const std::string key = "k" + std::to_string(i);
          // All threads use the same keys, and a key may be missing again after it was dropped.
          // Each key has one possible value, so whichever thread inserted it, a hit must equal i.
          if (auto found = memo.find(key)) {
            EXPECT_EQ(*found, i) << key;
          } else {
            memo.insert(key, i);
          }
        }
      });
    }
  }
  std::size_t kept = 0;
  for (int i = 0; i < 2000; ++i) {
    const auto found = memo.find("k" + std::to_string(i));
    if (!found) continue;
    ++kept;
    EXPECT_EQ(*found, i);
  }
  // With 2000 keys and room for 320, some must be dropped, and at most 352 may remain.
  EXPECT_GT(kept, 0u);
  EXPECT_LE(kept, kCapacity + 32);  // each shard holds a share of the capacity
}

}  // namespace
}  // namespace talmora::base
