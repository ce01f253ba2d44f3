#pragma once
// The words of a built-in list of single words, in lower case, each with the mark that may
// follow it after a TAB, for quick look-ups.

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
  // The length in bytes of the longest listed word: a longer word is none of them.
  std::size_t longest() const { return longest_; }

 private:
  std::unordered_map<std::string, std::string> words_;
  std::size_t longest_ = 0;
};

}  // namespace talmora::text
