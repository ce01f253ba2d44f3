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

namespace talmora::base {

template <typename Value, std::size_t Shards = 16>
class ShardedMemo {
 public:
  // At most about `capacity` answers in all.
  explicit ShardedMemo(std::size_t capacity) : per_shard_(capacity / Shards + 1) {}

  std::optional<Value> find(std::string_view key) const {
    const std::size_t hash = Hash{}(key);
    const Shard& shard = shards_[hash % Shards];
    std::lock_guard lock(shard.mutex);
    if (auto it = shard.map.find(key); it != shard.map.end()) return it->second;
    return std::nullopt;
  }

  void insert(std::string_view key, Value value) const {
    Shard& shard = shards_[Hash{}(key) % Shards];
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
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  struct alignas(64) Shard {
    mutable std::mutex mutex;
    std::unordered_map<std::string, Value, Hash, std::equal_to<>> map;
  };

  std::size_t per_shard_;
  mutable std::array<Shard, Shards> shards_;
};

}  // namespace talmora::base
