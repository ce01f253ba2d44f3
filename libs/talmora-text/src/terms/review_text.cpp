#include "talmora/text/terms/review_text.hpp"

#include <algorithm>
#include <utility>

#include "talmora/base/unicode.hpp"
#include "talmora/text/terms/term_key.hpp"

namespace talmora::text {

namespace {

bool is_clause_stop(char32_t c) {
  return c == U'.' || c == U';' || c == U',' || c == U'!' || c == U'?' || c == U'\n';
}

bool is_sentence_stop(char32_t c) {
  return c != U',' && is_clause_stop(c);
}

}  // namespace

ReviewText::ReviewText(std::string_view text) : chars_(base::to_u32(text)) {
  const std::size_t n = chars_.size();
  std::size_t start = 0;
  bool open = false;
  auto close = [&](std::size_t end) {
    ReviewWord word;
    word.written = base::to_utf8(std::u32string_view(chars_).substr(start, end - start));
    word.folded = fold_word(word.written);
    word.start_char = start;
    word.end_char = end;
    words_.push_back(std::move(word));
    open = false;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = chars_[i];
    if (base::is_alphanumeric(c) || (open && c == U'-')) {
      if (!open) {
        open = true;
        start = i;
      }
    } else if (open) {
      close(i);
    }
  }
  if (open) close(n);

  gaps_.resize(words_.size());
  for (std::size_t w = 1; w < words_.size(); ++w) {
    Gap& gap = gaps_[w];
    gap.only_spaces = true;
    for (std::size_t i = words_[w - 1].end_char; i < words_[w].start_char; ++i) {
      const char32_t c = chars_[i];
      gap.only_spaces = gap.only_spaces && c == U' ';
      gap.clause_stop = gap.clause_stop || is_clause_stop(c);
      gap.sentence_stop = gap.sentence_stop || is_sentence_stop(c);
    }
  }

  const std::size_t count = words_.size();
  sentence_first_.resize(count);
  sentence_last_.resize(count);
  for (std::size_t w = 0; w < count; ++w) {
    const bool starts = w == 0 || gaps_[w].sentence_stop;
    sentence_first_[w] = starts ? w : sentence_first_[w - 1];
  }
  for (std::size_t w = count; w-- > 0;) {
    const bool ends = w + 1 == count || gaps_[w + 1].sentence_stop;
    sentence_last_[w] = ends ? w : sentence_last_[w + 1];
  }
}

std::string ReviewText::span_text(std::size_t first, std::size_t end) const {
  const std::size_t from = words_[first].start_char;
  const std::size_t to = words_[end - 1].end_char;
  return base::to_utf8(std::u32string_view(chars_).substr(from, to - from));
}

TermCandidate span_candidate(const ReviewText& text, std::size_t first, std::size_t end,
                             TermKind kind) {
  TermCandidate candidate;
  candidate.text = text.span_text(first, end);
  candidate.start_char = text.word(first).start_char;
  candidate.end_char = text.word(end - 1).end_char;
  candidate.kind = kind;
  candidate.first_word = first;
  candidate.word_count = end - first;
  return candidate;
}

bool replace_by_span(const ReviewText& text, std::size_t first, std::size_t end, TermKind kind,
                     std::vector<TermCandidate>& candidates) {
  if (const auto last = candidate_covering(std::as_const(candidates), end - 1);
      last != candidates.end() && last->first_word + last->word_count > end) {
    return false;
  }
  std::erase_if(candidates, [&](const TermCandidate& c) {
    return c.first_word >= first && c.first_word + c.word_count <= end;
  });
  candidates.push_back(span_candidate(text, first, end, kind));
  sort_by_word(candidates);
  return true;
}

void sort_by_word(std::vector<TermCandidate>& candidates) {
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [](const TermCandidate& a, const TermCandidate& b) { return a.first_word < b.first_word; });
}

std::vector<TermCandidate>::const_iterator candidate_covering(
    const std::vector<TermCandidate>& candidates, std::size_t w) {
  const auto after =
      std::partition_point(candidates.begin(), candidates.end(),
                           [w](const TermCandidate& c) { return c.first_word <= w; });
  if (after == candidates.begin()) return candidates.end();
  const auto last = std::prev(after);
  return last->first_word + last->word_count > w ? last : candidates.end();
}

bool names_clinical_term(const std::vector<TermCandidate>& candidates) {
  return std::any_of(candidates.begin(), candidates.end(),
                     [](const TermCandidate& c) { return c.kind != TermKind::kAnatomia; });
}

}  // namespace talmora::text
