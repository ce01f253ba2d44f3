/*
 * Builds a look-up table from a list with one word to a line, and answers queries from it. Each
 * word is stored in lower case, and again without accents where that differs. Adding a word also
 * widens the length bounds and sets its signature bit, which find checks before it searches the
 * table.
 */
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
  // The bounds and the signature must be taken before the word is moved into the table.
  shortest_ = std::min(shortest_, word.size());
  longest_ = std::max(longest_, word.size());
  signatures_.set(signature(word));
  // emplace keeps an existing entry, so the first line for a word decides its mark.
  words_.emplace(std::move(word), std::string(base::trim_white_space(mark)));
}

std::string_view ListWords::mark(std::string_view lower) const {
  const auto found = words_.find(lower);
  return found == words_.end() ? std::string_view{} : std::string_view(found->second);
}

std::optional<std::string_view> ListWords::find(std::string_view word) const {
  if (!may_hold(word)) return std::nullopt;
  const bool lower_ascii = std::all_of(word.begin(), word.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80 && !(c >= 'A' && c <= 'Z');
  });
  const auto found = lower_ascii ? words_.find(word) : words_.find(lower_word(word));
  if (found == words_.end()) return std::nullopt;
  // An empty view here means listed without a mark, unlike nullopt; the view points into the table
  // and must not outlive it.
  return std::string_view(found->second);
}

}  // namespace talmora::text
