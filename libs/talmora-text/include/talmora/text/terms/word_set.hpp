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
      lengths_ |= length_bit(word.size());
      if (word.empty()) continue;
      const auto first = static_cast<unsigned char>(word.front());
      first_bytes_[first / 64] |= std::uint64_t{1} << (first % 64);
    }
  }

  // Most words of a text are of a length or begin with a byte that no word of the set has,
  // and are answered without the search.
  bool contains(std::string_view word) const {
    if ((lengths_ & length_bit(word.size())) == 0) return false;
    if (!word.empty()) {
      const auto first = static_cast<unsigned char>(word.front());
      if ((first_bytes_[first / 64] >> (first % 64) & 1) == 0) return false;
    }
    // the set's words are a few bytes long: comparing them in place beats calling memcmp
    std::size_t low = 0;
    std::size_t high = words_.size();
    while (low < high) {
      const std::size_t mid = low + (high - low) / 2;
      const int order = compare_bytes(words_[mid], word);
      if (order == 0) return true;
      if (order < 0) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return false;
  }
  std::size_t size() const { return words_.size(); }
  auto begin() const { return words_.begin(); }
  auto end() const { return words_.end(); }

 private:
  // One bit for each length up to 62, one for all longer.
  static constexpr std::uint64_t length_bit(std::size_t length) {
    return std::uint64_t{1} << std::min<std::size_t>(length, 63);
  }
  // The order of std::string_view's comparison: bytes as unsigned, then the shorter first.
  static int compare_bytes(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
      const auto x = static_cast<unsigned char>(a[i]);
      const auto y = static_cast<unsigned char>(b[i]);
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }

  std::span<const std::string_view> words_;
  std::array<std::uint64_t, 4> first_bytes_{};
  std::uint64_t lengths_ = 0;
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
