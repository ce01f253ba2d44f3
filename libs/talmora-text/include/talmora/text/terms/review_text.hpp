#pragma once
// A text cut into words for the term review, with what lies between consecutive words
// (only spaces, a clause stop, a sentence stop) worked out once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "talmora/text/terms/term_kind.hpp"

namespace talmora::text {

struct ReviewWord {
  std::string folded;   // lower case, then strip_accents
  std::string written;  // as it stands in the text
  std::size_t start_char = 0;
  std::size_t end_char = 0;  // exclusive
};

// One term found so far by the review; words [first_word, first_word + word_count).
struct TermCandidate {
  std::string text;
  std::vector<std::string> confusable;
  std::size_t start_char = 0;
  std::size_t end_char = 0;
  TermKind kind = TermKind::kMedicamento;
  std::size_t first_word = 0;
  std::size_t word_count = 1;
};

// What the scan learnt about each word, for the anatomy phrases.
struct WordFlags {
  bool phrase_covered = false;               // in a term of another kind, or in a skipped phrase
  bool anatomy_covered = false;              // in an anatomy term found by the scan
  std::optional<std::size_t> anatomy_start;  // an anatomy term starts here; its end word
};

class ReviewText {
 public:
  // Words are maximal runs of Unicode letters and digits; a hyphen continues an open word
  // (anti-inflamatorio, L4-L5) and is dropped before one.
  explicit ReviewText(std::string_view text);

  std::size_t size() const { return words_.size(); }
  const ReviewWord& word(std::size_t i) const { return words_[i]; }
  const std::string& folded(std::size_t i) const { return words_[i].folded; }
  const std::vector<ReviewWord>& words() const { return words_; }

  // The characters between word i-1 and word i (i >= 1). `adjacent` is false for i == 0.
  bool adjacent(std::size_t i) const { return i > 0 && i < size() && gaps_[i].only_spaces; }
  bool clause_stop_between(std::size_t i) const { return gaps_[i].clause_stop; }
  bool sentence_stop_between(std::size_t i) const { return gaps_[i].sentence_stop; }
  // A mark of punctuation (. ; , ! ?) between word i-1 and word i; a line feed is none.
  bool punctuation_between(std::size_t i) const { return gaps_[i].punctuation; }

  // The first and the last word of the sentence that holds word i (sentences end at
  // . ; ! ? or a line feed).
  std::size_t sentence_first(std::size_t i) const { return sentence_first_[i]; }
  std::size_t sentence_last(std::size_t i) const { return sentence_last_[i]; }

  // The character at a character offset, or 0 past the end.
  char32_t char_at(std::size_t offset) const {
    return offset < chars_.size() ? chars_[offset] : U'\0';
  }
  // The text of words [first, end) as written, with whatever lies between them.
  std::string span_text(std::size_t first, std::size_t end) const;

 private:
  struct Gap {
    bool only_spaces = false;
    bool clause_stop = false;
    bool sentence_stop = false;
    bool punctuation = false;
  };
  std::string source_;  // the text when its bytes are clean UTF-8, else empty
  std::u32string chars_;
  std::vector<ReviewWord> words_;
  std::vector<Gap> gaps_;  // gaps_[i]: between word i-1 and word i; gaps_[0] unused
  std::vector<std::size_t> sentence_first_;
  std::vector<std::size_t> sentence_last_;
  std::vector<std::pair<std::size_t, std::size_t>> word_bytes_;  // in source_, when it is kept
};

// The candidate of kind `kind` that covers words [first, end) of `text`.
TermCandidate span_candidate(const ReviewText& text, std::size_t first, std::size_t end,
                             TermKind kind);

// Puts the candidates in the order of their first words, keeping the order of those that
// start at one word.
void sort_by_word(std::vector<TermCandidate>& candidates);

// The candidate that covers word w, or candidates.end(), found by a binary search: the
// candidates in word order, none inside another.
std::vector<TermCandidate>::const_iterator candidate_covering(
    const std::vector<TermCandidate>& candidates, std::size_t w);

// Puts the candidate of kind `kind` that covers words [first, end) of `text` in place of the
// candidates inside those words, keeping the candidates (in word order, none inside another)
// so. False, and nothing changed, when a candidate runs on past `end` from inside the words.
bool replace_by_span(const ReviewText& text, std::size_t first, std::size_t end, TermKind kind,
                     std::vector<TermCandidate>& candidates);

// Whether the candidates hold a term other than a body part, as a clinical text does.
bool names_clinical_term(const std::vector<TermCandidate>& candidates);

}  // namespace talmora::text
