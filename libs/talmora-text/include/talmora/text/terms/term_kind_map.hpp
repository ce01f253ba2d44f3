#pragma once
// The term index's maps from term keys to what the lists say of them, compact for the
// thousands of clinical names: the keys live in a TermKeyTable, the values beside them in
// the order in which the keys arrived.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "talmora/text/terms/term_key.hpp"
#include "talmora/text/terms/term_key_table.hpp"
#include "talmora/text/terms/term_kind.hpp"

namespace talmora::text {

template <typename Value>
class TermMap {
 public:
  // Yields (encoded key, value) in the order in which the keys were first added.
  class const_iterator {
   public:
    const_iterator(const TermMap* map, std::uint32_t id) : map_(map), id_(id) {}
    std::pair<std::string_view, const Value&> operator*() const {
      return {map_->keys_.key(id_), map_->values_[id_]};
    }
    const_iterator& operator++() {
      ++id_;
      return *this;
    }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

   private:
    const TermMap* map_;
    std::uint32_t id_;
  };

  // A later value for the same key replaces the earlier one.
  void insert_or_assign(const TermKey& key, Value value) {
    const auto [id, added] = keys_.insert(key.encoded());
    if (added) {
      values_.push_back(std::move(value));
    } else {
      values_[id] = std::move(value);
    }
  }

  // The key's value, or null.
  const Value* find(std::string_view encoded) const {
    const std::uint32_t id = keys_.find(encoded);
    return id == TermKeyTable::kAbsent ? nullptr : &values_[id];
  }
  const Value* find(const TermKey& key) const { return find(key.encoded()); }
  Value* find(const TermKey& key) {
    const std::uint32_t id = keys_.find(key.encoded());
    return id == TermKeyTable::kAbsent ? nullptr : &values_[id];
  }
  bool contains(const TermKey& key) const { return find(key) != nullptr; }

  std::size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, static_cast<std::uint32_t>(values_.size())}; }

  // Room for this many keys of this many encoded bytes in all (TermKeyTable::reserve).
  void reserve(std::size_t keys, std::size_t key_bytes) {
    keys_.reserve(keys, key_bytes);
    values_.reserve(keys);
  }

 private:
  TermKeyTable keys_;
  std::vector<Value> values_;
};

// Term key -> the kind of term the lists make of it.
using TermKindMap = TermMap<TermKind>;

}  // namespace talmora::text
