#pragma once
// Remembered answers keyed by text, shared by many threads: the keys are spread over
// shards with a lock each, so that threads asking at once seldom meet on one lock. Each
// shard is emptied when it is full and a new answer is about to go in.

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "talmora/base/text_hash.hpp"

namespace talmora::base {

template <typename Value, std::size_t Shards = 16>
class ShardedMemo {
 public:
  // At most about `capacity` answers in all.
  explicit ShardedMemo(std::size_t capacity) : per_shard_(capacity / Shards + 1) {}

  std::optional<Value> find(std::string_view key) const {
    Shard& shard = shard_of(key);
    std::lock_guard lock(shard.mutex);
    if (auto it = shard.map.find(key); it != shard.map.end()) return it->second;
    return std::nullopt;
  }

  void insert(std::string_view key, Value value) const {
    Shard& shard = shard_of(key);
    std::lock_guard lock(shard.mutex);
    if (shard.map.size() >= per_shard_) shard.map.clear();
    shard.map.insert_or_assign(std::string(key), std::move(value));
  }

  void clear() const {
    for (Shard& shard : shards_) {
      std::lock_guard lock(shard.mutex);
      shard.map.clear();
    }
  }

 private:
  struct alignas(64) Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Value, TextHash, std::equal_to<>> map;
  };

  Shard& shard_of(std::string_view key) const { return shards_[TextHash{}(key) % Shards]; }

  std::size_t per_shard_;
  mutable std::array<Shard, Shards> shards_;
};

}  // namespace talmora::base
