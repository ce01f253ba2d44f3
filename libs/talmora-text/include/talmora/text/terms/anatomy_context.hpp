#pragma once
// Tells anatomical uses of body-part words from everyday ones: radio the bone or the set,
// Iris the iris or a woman, mama the breast or mamá, ano or año typed without ñ, frente,
// ingles, mano derecha, tan cara, the martillo that fell, una espinilla. Other kinds of
// term always stay.

#include <cstddef>
#include <vector>

#include "talmora/text/terms/review_text.hpp"
#include "talmora/text/terms/word_set.hpp"

namespace talmora::text {

// Words near an anatomy word that confirm its anatomical reading (fractura, dolor, distal...).
extern const WordSet ANATOMY_CLUE_WORDS;

// Words [first, first + count) of a candidate.
struct CandidateSpan {
  std::size_t first = 0;
  std::size_t count = 1;
  friend bool operator==(const CandidateSpan&, const CandidateSpan&) = default;
};

// Candidate spans in ascending order of their first word, searched for the spans that
// overlap a run of words without a walk over the whole list (a long text holds thousands).
class CandidateSpans {
 public:
  // Spans must come in ascending order of `first`, as the candidate list holds them.
  void push_back(CandidateSpan span);
  // Whether a span other than `except` overlaps the words [lo, hi].
  bool overlaps(std::size_t lo, std::size_t hi, const CandidateSpan* except = nullptr) const;

 private:
  std::vector<CandidateSpan> spans_;
  std::vector<std::size_t> max_end_;  // max_end_[i]: the largest end of spans 0..i
};

class AnatomyContext {
 public:
  explicit AnatomyContext(const ReviewText& text) : text_(text) {}

  // An anatomy candidate whose head needs no context (not ambiguous, or qualified).
  bool is_secure_anatomy(const TermCandidate& candidate) const;

  // Whether the candidate stays a finding. The first pass gives no accepted spans; the
  // final pass gives the spans that the first pass kept.
  bool keep_term(const TermCandidate& candidate, const CandidateSpans& secure,
                 const CandidateSpans* accepted) const;

  // True when the words [v, v + w) read as a person, an object, a year, a language or an
  // adjective.
  bool reject_by_context(std::size_t v, std::size_t w) const;

 private:
  const std::string& word(std::size_t i) const { return text_.folded(i); }
  const std::string* prev(std::size_t v) const;
  const std::string* prev2(std::size_t v) const;
  const std::string* word_after(std::size_t e, std::size_t k) const;
  bool family_word_follows(std::size_t e) const;
  bool reporting_verb_follows(std::size_t e) const;
  bool reject_mama(std::size_t v) const;
  bool reject_ingles(std::size_t v) const;
  bool keep_in_context(const TermCandidate& candidate, const CandidateSpans& secure,
                       const CandidateSpans* accepted) const;

  const ReviewText& text_;
};

}  // namespace talmora::text
