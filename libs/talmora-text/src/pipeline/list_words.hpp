#pragma once
// The words of a built-in list of single words, in lower case, each with the mark that may
// follow it after a TAB, for quick look-ups. A word is found without its accents too: the
// recogniser often leaves them out ("habitacion").

#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "talmora/base/text_hash.hpp"

namespace talmora::text {

class ListWords {
 public:
  explicit ListWords(std::string_view list_text);
  bool contains(std::string_view lower) const { return words_.find(lower) != words_.end(); }
  // The word's mark, or "" for an unmarked or unlisted word.
  std::string_view mark(std::string_view lower) const;
  // The mark of the word in any case, or nothing for an unlisted word; a word in lower-case
  // ASCII is looked up as it is.
  std::optional<std::string_view> find(std::string_view word) const;
  // Whether the word, in any case, may be listed: most words are turned away by their
  // length and their first and last bytes without being mapped to lower case.
  bool may_hold(std::string_view word) const {
    return word.size() >= shortest_ && word.size() <= longest_ && signatures_[signature(word)];
  }

 private:
  void add(std::string word, std::string_view mark);

  std::unordered_map<std::string, std::string, base::TextHash, std::equal_to<>> words_;
  std::size_t shortest_ = SIZE_MAX;  // in bytes
  std::size_t longest_ = 0;
  // The words' lengths with their first and last bytes in lower case, hashed; a letter
  // outside ASCII counts as one byte value, since its capital may end in another byte.
  static std::size_t signature(std::string_view word) {
    const auto fold = [](char c) -> std::size_t {
      const auto b = static_cast<unsigned char>(c);
      return b >= 0x80 ? 0x80 : (b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
    };
    return (word.size() * 131 + fold(word.front()) * 31 + fold(word.back())) % 4096;
  }
  std::bitset<4096> signatures_;
};

}  // namespace talmora::text
