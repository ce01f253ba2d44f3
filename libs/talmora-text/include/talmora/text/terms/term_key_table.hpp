#pragma once
// A compact set of encoded term keys (TermKey::encoded) that numbers each key in the order
// it first arrived: all keys in one string, an open-addressing table of 32-bit slots.
// Keys are only added; once built it is read without a lock from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talmora::text {

class TermKeyTable {
 public:
  static constexpr std::uint32_t kAbsent = UINT32_MAX;

  // The key's number, and whether this call added it.
  std::pair<std::uint32_t, bool> insert(std::string_view encoded);
  // The key's number, or kAbsent.
  std::uint32_t find(std::string_view encoded) const;
  std::string_view key(std::uint32_t id) const;
  std::size_t size() const { return ends_.size(); }
  // Room for this many keys of this many encoded bytes in all, so that building never
  // copies the keys to a larger buffer.
  void reserve(std::size_t keys, std::size_t key_bytes);

 private:
  std::size_t slot_of(std::string_view encoded, std::uint32_t hash) const;
  void grow();

  std::string arena_;                  // the keys, one after the other
  std::vector<std::uint32_t> ends_;    // where each key ends in arena_
  std::vector<std::uint32_t> hashes_;  // each key's hash
  std::vector<std::uint32_t> slots_;   // key number + 1; 0 for a free slot
};

}  // namespace talmora::text
