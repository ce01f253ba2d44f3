/*
 * Gathers the words of both drug lists into one lower-case set, built on the first call and shared
 * by later callers.
 */
#include "medicine_words.hpp"

#include "talmora/base/unicode.hpp"
#include "talmora/text/spelling/speller.hpp"
#include "talmora/text/terms/term_lists.hpp"
#include "word_case.hpp"

namespace talmora::text {

const std::unordered_set<std::string>& medicine_words() {
  static const auto words = [] {
    std::unordered_set<std::string> set;
    for (const EmbeddedList& list : {drug_code_list(), local_drug_names()}) {
      for (std::string_view name : drug_list_names(list.text)) {
        for (std::string_view word : base::split_words(name)) {
          // The length is tested word by word, so a long name still loses its short words.
          if (base::count_chars(word) >= 4) set.insert(lower_word(word));
        }
      }
    }
    return set;
  }();
  return words;
}

}  // namespace talmora::text
