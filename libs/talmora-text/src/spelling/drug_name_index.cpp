#include "talmora/text/spelling/drug_name_index.hpp"

#include <algorithm>
#include <map>

#include "talmora/text/spelling/edit_distance.hpp"
#include "talmora/text/spelling/phonetic_key.hpp"

namespace talmora::text {

namespace {

// Keys hold a to z and C (for "ch").
constexpr std::size_t kSymbols = 27;

std::size_t symbol_slot(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::size_t>(c - 'a') : kSymbols - 1;
}

// How often each pair of neighbouring symbols occurs in the key.
std::map<std::size_t, std::uint32_t> symbol_pairs(std::string_view key) {
  std::map<std::size_t, std::uint32_t> pairs;
  for (std::size_t i = 0; i + 1 < key.size(); ++i) {
    ++pairs[symbol_slot(key[i]) * kSymbols + symbol_slot(key[i + 1])];
  }
  return pairs;
}

}  // namespace

std::vector<DrugName> sorted_drug_names(const std::vector<std::string_view>& names) {
  std::vector<DrugName> keyed;
  keyed.reserve(names.size());
  for (std::string_view name : names) keyed.push_back({phonetic_key(name), std::string(name)});
  std::sort(keyed.begin(), keyed.end(), [](const DrugName& a, const DrugName& b) {
    return a.key != b.key ? a.key < b.key : a.name < b.name;
  });
  auto last = std::unique(keyed.begin(), keyed.end(),
                          [](const DrugName& a, const DrugName& b) { return a.key == b.key; });
  keyed.erase(last, keyed.end());
  return keyed;
}

std::size_t drug_key_limit(std::size_t key_chars) {
  if (key_chars < 6) return 0;
  if (key_chars <= 8) return 1;
  if (key_chars <= 12) return 2;
  return 3;
}

DrugNameIndex::DrugNameIndex(std::vector<DrugName> names)
    : names_(std::move(names)), by_symbol_pair_(kSymbols * kSymbols) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    const std::string& key = names_[i].key;
    if (by_key_length_.size() <= key.size()) by_key_length_.resize(key.size() + 1);
    by_key_length_[key.size()].push_back(static_cast<std::uint32_t>(i));
    for (const auto& [pair, count] : symbol_pairs(key)) {
      by_symbol_pair_[pair].push_back({static_cast<std::uint32_t>(i), count});
    }
  }
}

std::optional<DrugNameMatch> DrugNameIndex::find(std::string_view key, std::size_t limit) const {
  std::string remembered(key);
  remembered += '\0';
  remembered += std::to_string(limit);
  if (auto found = found_.find(remembered)) return *found;
  std::optional<DrugNameMatch> answer = search(key, limit);
  found_.insert(remembered, answer);
  return answer;
}

std::optional<DrugNameMatch> DrugNameIndex::search(std::string_view key, std::size_t limit) const {
  // One edit destroys at most two of the key's symbol pairs, so a key within `limit` edits
  // shares at least (pairs of the sought key) - 2 * limit of them. The distance itself is
  // computed only for keys that pass this count and whose length is within the limit.
  std::vector<std::uint32_t> shared;
  const std::size_t pairs = key.size() > 1 ? key.size() - 1 : 0;
  const bool filter = pairs > 2 * limit;
  if (filter) {
    shared.assign(names_.size(), 0);
    for (const auto& [pair, count] : symbol_pairs(key)) {
      for (const Posting& posting : by_symbol_pair_[pair]) {
        shared[posting.name] += std::min(count, posting.count);
      }
    }
  }
  const std::size_t needed = filter ? pairs - 2 * limit : 0;

  std::optional<std::uint32_t> best;
  std::size_t best_distance = 0;
  const std::size_t shortest = key.size() > limit ? key.size() - limit : 0;
  for (std::size_t length = shortest;
       length <= key.size() + limit && length < by_key_length_.size(); ++length) {
    for (std::uint32_t index : by_key_length_[length]) {
      if (filter && shared[index] < needed) continue;
      const std::size_t distance = edit_distance_within(names_[index].key, key, limit);
      if (distance > limit) continue;
      // Lengths are visited out of list order: the position settles equal distances.
      if (!best || distance < best_distance || (distance == best_distance && index < *best)) {
        best = index;
        best_distance = distance;
      }
    }
  }
  if (!best) return std::nullopt;
  return DrugNameMatch{best_distance, names_[*best].name};
}

}  // namespace talmora::text
