#pragma once
// The words of a built-in list of single words, in lower case, each with the mark that may
// follow it after a TAB, for quick look-ups. A word is found without its accents too: the
// recogniser often leaves them out ("habitacion").

#include <array>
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
  // length, first byte or last byte without being mapped to lower case.
  bool may_hold(std::string_view word) const {
    return word.size() >= shortest_ && word.size() <= longest_ && !word.empty() &&
           starts_[static_cast<unsigned char>(word.front())] &&
           ends_[static_cast<unsigned char>(word.back())];
  }

 private:
  void add(std::string word, std::string_view mark);

  std::unordered_map<std::string, std::string, base::TextHash, std::equal_to<>> words_;
  std::size_t shortest_ = SIZE_MAX;  // in bytes
  std::size_t longest_ = 0;
  std::array<bool, 256> starts_{};  // the first bytes of the words, in both cases
  // The last bytes, in both cases; every byte from 0x80 on once a word ends in a letter
  // outside ASCII, whose capital ends in another byte.
  std::array<bool, 256> ends_{};
};

}  // namespace talmora::text
