#pragma once
// Restores the accents and ñ that the government tables leave out (ACIDO, MUNECA), from
// the accented spellings of the same table and the word forms of the dictionary.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "dictionary.hpp"

namespace clinical_lists {

// The accented spellings seen in one source table, counted, so that the table's own
// majority spelling of a word wins ("variantes acentuadas del mismo registro").
class SpellingVotes {
 public:
  // With `count_plain`, unaccented spellings vote too: for a table that writes its
  // accents, where an unaccented word is a choice (colon, not colón). Without it only the
  // marked spellings count: for a table that mostly drops them.
  explicit SpellingVotes(bool count_plain) : count_plain_(count_plain) {}
  // Counts the words of the text (lower-cased).
  void add_text(std::string_view text);
  // The most frequent counted spelling with the word's plain key (ties: byte order).
  std::optional<std::string> majority(std::string_view word) const;

 private:
  bool count_plain_;
  std::map<std::string, std::map<std::string, int>> counts_;  // plain key -> spelling -> n
};

class AccentRestorer {
 public:
  // `overrides` maps a lower-case word as the tables write it to the spelling to use
  // (hand-checked choices where the dictionary offers several forms).
  AccentRestorer(const Dictionary& dictionary, std::map<std::string, std::string> overrides);

  // The spelling of one lower-case word: an override; the word itself when it already
  // carries an accent or ñ; the table's majority spelling; of the dictionary's spellings
  // with its key the likeliest in clinical text; for a word the dictionary does not know,
  // the accent that Spanish spelling rules give its medical suffix (-ico, -ulo, -eo,
  // -geno, -patía, -ción...); else the word.
  std::string word(std::string_view lower_word, const SpellingVotes* votes) const;

  // Applies `word` to each run of letters of a lower-case text, keeping the rest.
  std::string text(std::string_view lower_text, const SpellingVotes* votes) const;

  const Dictionary& dictionary() const { return dictionary_; }

 private:
  const Dictionary& dictionary_;
  std::map<std::string, std::string> overrides_;
};

}  // namespace clinical_lists
