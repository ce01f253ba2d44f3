#pragma once
// The medicine names of the drug lists with their Spanish sound keys, and the search for
// the name whose key is closest to a dictated one. Read-only once built, but for the
// answers it remembers under its own lock; share it freely between threads.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "talmora/base/sharded_memo.hpp"

namespace talmora::text {

// A medicine name of the drug lists with its sound key.
struct DrugName {
  std::string key;   // phonetic_key of name
  std::string name;  // the list's line as written (lower case, accents, several words)
  bool operator==(const DrugName&) const = default;
};

struct DrugNameMatch {
  std::size_t distance = 0;
  std::string name;
  bool operator==(const DrugNameMatch&) const = default;
};

// The drug names keyed, sorted by key then name in byte order, one per key (the first).
std::vector<DrugName> sorted_drug_names(const std::vector<std::string_view>& names);

// The edit limit for a sound key of this many characters; 0 means it is never matched.
std::size_t drug_key_limit(std::size_t key_chars);

class DrugNameIndex {
 public:
  DrugNameIndex() = default;
  // names as sorted_drug_names gives them.
  explicit DrugNameIndex(std::vector<DrugName> names);
  DrugNameIndex(const DrugNameIndex&) = delete;
  DrugNameIndex& operator=(const DrugNameIndex&) = delete;

  const std::vector<DrugName>& names() const { return names_; }

  // The name whose key is within limit edits of key and closest to it; of equal distances
  // the first in list order.
  // Answers are remembered per key and limit.
  std::optional<DrugNameMatch> find(std::string_view key, std::size_t limit) const;

 private:
  std::optional<DrugNameMatch> search(std::string_view key, std::size_t limit) const;

  struct Posting {
    std::uint32_t name;
    std::uint32_t count;  // how often the symbol pair occurs in that name's key
  };

  std::vector<DrugName> names_;
  std::vector<std::vector<std::uint32_t>> by_key_length_;  // positions, in list order
  std::vector<std::vector<Posting>> by_symbol_pair_;       // the keys holding each pair
  // Bounds the memory of remembered answers; a dictation asks a few hundred keys.
  base::ShardedMemo<std::optional<DrugNameMatch>> found_{20000};
};

}  // namespace talmora::text
