/*
 * Gives each distinct encoded key a dense number, counted from 0 in order of first insertion, and
 * finds it again by open addressing with linear probing. The key bytes lie end to end in arena_,
 * while ends_ and hashes_ are indexed by id. A slot holds id + 1, so that 0 can mean free. insert
 * makes room before it probes, because slot_of stops only at a match or a free slot.
 */
#include "talmora/text/terms/term_key_table.hpp"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace talmora::text {

namespace {

// Bytes past count stay zero, so count may be at most 8; memcpy lets the read start at any
// alignment.
std::uint64_t load_key_bytes(const char* at, std::size_t count) {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, at, count);
  return bytes;
}

std::uint64_t mix_key_bytes(std::uint64_t hash, std::uint64_t bytes) {
  hash = (hash ^ bytes) * 0xBF58476D1CE4E5B9u;
  return hash ^ (hash >> 31);
}

// A hash of the key read eight bytes at a time: the keys are a few words long, and hashing
// them is most of a lookup.
std::uint32_t hash_of(std::string_view encoded) {
  const char* at = encoded.data();
  const std::size_t size = encoded.size();
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ size;
  if (size >= 8) {
    std::size_t done = 0;
    for (; done + 8 <= size; done += 8) hash = mix_key_bytes(hash, load_key_bytes(at + done, 8));
    // the last bytes, read again with some before them
    if (done < size) hash = mix_key_bytes(hash, load_key_bytes(at + size - 8, 8));
  } else if (size >= 4) {
    // The two reads overlap below 8 bytes: a key of 6 gives bytes 0-3 and 2-5, so none is missed.
    hash = mix_key_bytes(hash, load_key_bytes(at, 4) << 32 | load_key_bytes(at + size - 4, 4));
  } else if (size > 0) {
    const auto byte = [&](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(at[i])};
    };
    // Two bytes are read as 0, 1, 1 and three as 0, 1, 2; the size in the seed tells such keys
    // apart.
    hash = mix_key_bytes(hash, byte(0) << 16 | byte(size / 2) << 8 | byte(size - 1));
  }
  hash *= 0x94D049BB133111EBu;
  hash ^= hash >> 29;
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

constexpr std::size_t kFirstSlots = 16;

}  // namespace

// A key begins where the one before it ends. The view points into arena_, so an insert that
// reallocates the arena invalidates it.
std::string_view TermKeyTable::key(std::uint32_t id) const {
  const std::uint32_t begin = id == 0 ? 0 : ends_[id - 1];
  return std::string_view(arena_).substr(begin, ends_[id] - begin);
}

// The slot that holds the key, or the free slot where it belongs.
std::size_t TermKeyTable::slot_of(std::string_view encoded, std::uint32_t hash) const {
  // The mask stands in for a modulo only while the slot count is a power of two, which 16 and its
  // doublings are.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = slots_[slot];
    if (held == 0) return slot;
    if (hashes_[held - 1] == hash && key(held - 1) == encoded) return slot;
  }
}

std::uint32_t TermKeyTable::find(std::string_view encoded) const {
  if (slots_.empty()) return kAbsent;
  const std::uint32_t held = slots_[slot_of(encoded, hash_of(encoded))];
  return held == 0 ? kAbsent : held - 1;
}

std::pair<std::uint32_t, bool> TermKeyTable::insert(std::string_view encoded) {
  // at most seven tenths of the slots in use keeps the probes short
  if ((ends_.size() + 1) * 10 > slots_.size() * 7) grow();
  const std::uint32_t hash = hash_of(encoded);
  const std::size_t slot = slot_of(encoded, hash);
  if (slots_[slot] != 0) return {slots_[slot] - 1, false};
  // Checked before anything is appended, so a throw leaves the stored keys as they were; offsets
  // and ids must fit 32 bits.
  if (arena_.size() + encoded.size() > std::numeric_limits<std::uint32_t>::max() ||
      ends_.size() + 1 >= kAbsent) {
    throw std::length_error("TermKeyTable: too many keys");
  }
  const auto id = static_cast<std::uint32_t>(ends_.size());
  arena_ += encoded;
  ends_.push_back(static_cast<std::uint32_t>(arena_.size()));
  hashes_.push_back(hash);
  slots_[slot] = id + 1;
  return {id, true};
}

// Doubles the slots: with 16 of them, an insert that finds 11 keys stored comes here first, since
// 12 * 10 exceeds 16 * 7. Ids don't change.
void TermKeyTable::grow() {
  std::vector<std::uint32_t> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (const std::uint32_t held : old) {
    if (held == 0) continue;
    // The stored hash saves reading the key again, and as the held keys are distinct, the first
    // free slot will do.
    std::size_t slot = hashes_[held - 1] & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = held;
  }
}

void TermKeyTable::reserve(std::size_t keys, std::size_t key_bytes) {
  arena_.reserve(key_bytes);
  ends_.reserve(keys);
  hashes_.reserve(keys);
}

}  // namespace talmora::text
