#pragma once
// A constant set of folded words, sorted at compile time and searched by bisection; the
// fixed vocabularies of the term review are made of these.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace talmora::text {

class WordSet {
 public:
  // The words must be sorted and distinct; make them with sorted_words().
  template <std::size_t N>
  constexpr explicit WordSet(const std::array<std::string_view, N>& sorted) : words_(sorted) {
    for (const std::string_view word : sorted) {
      if (word.empty()) continue;
      const auto first = static_cast<unsigned char>(word.front());
      first_bytes_[first / 64] |= std::uint64_t{1} << (first % 64);
    }
  }

  // Most words of a text begin with a byte that no word of the set begins with, and are
  // answered without the search.
  bool contains(std::string_view word) const {
    if (!word.empty()) {
      const auto first = static_cast<unsigned char>(word.front());
      if ((first_bytes_[first / 64] >> (first % 64) & 1) == 0) return false;
    }
    return std::binary_search(words_.begin(), words_.end(), word);
  }
  std::size_t size() const { return words_.size(); }
  auto begin() const { return words_.begin(); }
  auto end() const { return words_.end(); }

 private:
  std::span<const std::string_view> words_;
  std::array<std::uint64_t, 4> first_bytes_{};
};

template <std::size_t N>
consteval std::array<std::string_view, N> sorted_words(std::array<std::string_view, N> words) {
  std::sort(words.begin(), words.end());
  return words;
}

template <std::size_t N>
consteval bool all_distinct(const std::array<std::string_view, N>& sorted) {
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

}  // namespace talmora::text
