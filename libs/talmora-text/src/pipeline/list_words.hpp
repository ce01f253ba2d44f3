#pragma once
// The words of a built-in list of single words, in lower case, each with the mark that may
// follow it after a TAB, for quick look-ups. A word is found without its accents too: the
// recogniser often leaves them out ("habitacion").

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace talmora::text {

class ListWords {
 public:
  explicit ListWords(std::string_view list_text);
  bool contains(std::string_view lower) const { return words_.contains(std::string(lower)); }
  // The word's mark, or "" for an unmarked or unlisted word.
  std::string_view mark(std::string_view lower) const;
  // Whether the word, in any case, may be listed: most words are turned away by their
  // length or first byte without being mapped to lower case.
  bool may_hold(std::string_view word) const {
    return word.size() >= shortest_ && word.size() <= longest_ && !word.empty() &&
           starts_[static_cast<unsigned char>(word.front())];
  }

 private:
  void add(std::string word, std::string_view mark);

  std::unordered_map<std::string, std::string> words_;
  std::size_t shortest_ = SIZE_MAX;  // in bytes
  std::size_t longest_ = 0;
  std::array<bool, 256> starts_{};  // the first bytes of the words, in both cases
};

}  // namespace talmora::text
