#include "list_words.hpp"

#include <algorithm>

#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/strip_accents.hpp"
#include "talmora/text/terms/term_lists.hpp"
#include "word_case.hpp"

namespace talmora::text {

ListWords::ListWords(std::string_view list_text) {
  for (std::string_view line : list_lines(list_text)) {
    const std::size_t tab = line.find('\t');
    const std::string_view mark =
        tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
    std::string word = lower_word(base::trim_white_space(line.substr(0, tab)));
    std::string plain = strip_accents(word);
    if (plain != word) add(std::move(plain), mark);
    add(std::move(word), mark);
  }
}

void ListWords::add(std::string word, std::string_view mark) {
  shortest_ = std::min(shortest_, word.size());
  longest_ = std::max(longest_, word.size());
  const auto first = static_cast<unsigned char>(word.front());
  starts_[first] = true;
  if (first >= 'a' && first <= 'z') starts_[first - 'a' + 'A'] = true;
  words_.emplace(std::move(word), std::string(base::trim_white_space(mark)));
}

std::string_view ListWords::mark(std::string_view lower) const {
  const auto found = words_.find(std::string(lower));
  return found == words_.end() ? std::string_view{} : std::string_view(found->second);
}

}  // namespace talmora::text
