/*
 * Cuts a dictated text into words and keeps, for each word, its written and folded forms, its
 * character range, what lies between it and the word before, and the first and last word of its
 * sentence. The constructor does this in order: decode, find word bounds, build words, then gaps,
 * then sentences, since each step reads the one before. The free functions work on a list of term
 * candidates that refer to words by index. The binary search in candidate_covering needs that list
 * ordered by first word, which is why replace_by_span sorts again after it appends.
 */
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

// base::is_alphanumeric, without asking ICU for the ASCII characters.
bool is_review_word_char(char32_t c) {
  if (c < 0x80) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
  }
  return base::is_alphanumeric(c);
}

// Recomputes a character's byte count from its value. This matches the source bytes only because
// well-formed UTF-8 uses the shortest form.
std::size_t review_utf8_length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The characters of `text` when it is well-formed UTF-8 (as base::to_u32 reads it then),
// decoded here without a call for each character; false for any ill-formed byte.
bool decode_clean_utf8(std::string_view text, std::u32string& chars) {
  // One slot per byte is the upper bound, as no character takes less than a byte; the final resize
  // trims it. After a false return the contents are partial and must be overwritten, as the
  // constructor does.
  chars.resize(text.size());
  std::size_t count = 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto trail = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
      chars[count++] = lead;
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t c = 0;
    // the second byte's range that keeps the form shortest and out of the surrogates
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0xC0 and 0xC1 could only begin overlong forms, and those above 0xF4 would pass
    // U+10FFFF, so they fall through to false along with stray trail bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + 1 >= text.size() || byte(i + 1) < low || byte(i + 1) > high) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if (!trail(i + k)) return false;
      // Each trail byte adds six bits: for C3 A9 the lead gives 3, and (3 << 6) | 0x29 is 0xE9, é.
      c = (c << 6) | (byte(i + k) & 0x3F);
    }
    chars[count++] = c;
    i += length;
  }
  chars.resize(count);
  return true;
}

}  // namespace

ReviewText::ReviewText(std::string_view text) {
  if (decode_clean_utf8(text, chars_)) {
    source_ = text;
  } else {
    chars_ = base::to_u32(text);
  }
  // the words' bounds first, so that the words are built in place once
  struct Bounds {
    std::size_t start_char, end_char, start_byte, end_byte;
  };
  std::vector<Bounds> bounds;
  const std::size_t n = chars_.size();
  std::size_t at_byte = 0;  // where chars_[i] starts in the text
  bool open = false;
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = chars_[i];
    // A hyphen continues a word but cannot begin one: "beta-2" is one word, while "-2" gives the
    // word "2".
    if (is_review_word_char(c) || (open && c == U'-')) {
      if (!open) {
        open = true;
        // The ends are set to the end of the text at first, so a word that runs up to it needs no
        // closing step.
        bounds.push_back({i, n, at_byte, text.size()});
      }
    } else if (open) {
      bounds.back().end_char = i;
      bounds.back().end_byte = at_byte;
      open = false;
    }
    at_byte += review_utf8_length(c);
  }

  words_.resize(bounds.size());
  if (!source_.empty()) word_bytes_.reserve(bounds.size());
  for (std::size_t w = 0; w < bounds.size(); ++w) {
    const Bounds& b = bounds[w];
    ReviewWord& word = words_[w];
    // An empty source_ here means the text was ill-formed, because a text with words is not empty.
    // The byte offsets then don't match the input, so the word is encoded again from its
    // characters.
    if (source_.empty()) {
      word.written = base::to_utf8(
          std::u32string_view(chars_).substr(b.start_char, b.end_char - b.start_char));
    } else {
      word.written.assign(source_, b.start_byte, b.end_byte - b.start_byte);
      word_bytes_.emplace_back(b.start_byte, b.end_byte);
    }
    word.folded = fold_word(word.written);
    word.start_char = b.start_char;
    word.end_char = b.end_char;
  }

  gaps_.resize(words_.size());
  // gaps_[w] describes what lies between words w - 1 and w; gaps_[0] keeps its defaults, as no
  // word comes before it.
  for (std::size_t w = 1; w < words_.size(); ++w) {
    Gap& gap = gaps_[w];
    gap.only_spaces = true;
    for (std::size_t i = words_[w - 1].end_char; i < words_[w].start_char; ++i) {
      const char32_t c = chars_[i];
      gap.only_spaces = gap.only_spaces && c == U' ';
      gap.clause_stop = gap.clause_stop || is_clause_stop(c);
      gap.sentence_stop = gap.sentence_stop || is_sentence_stop(c);
      // A line break stops a clause and a sentence but does not count as punctuation.
      gap.punctuation = gap.punctuation || (c != U'\n' && is_clause_stop(c));
    }
  }

  const std::size_t count = words_.size();
  sentence_first_.resize(count);
  sentence_last_.resize(count);
  // The first words are carried forward and the last words backward. For "a, b. c" they are 0, 0,
  // 2 and 1, 1, 2, since a comma does not end a sentence.
  for (std::size_t w = 0; w < count; ++w) {
    const bool starts = w == 0 || gaps_[w].sentence_stop;
    sentence_first_[w] = starts ? w : sentence_first_[w - 1];
  }
  for (std::size_t w = count; w-- > 0;) {
    const bool ends = w + 1 == count || gaps_[w + 1].sentence_stop;
    sentence_last_[w] = ends ? w : sentence_last_[w + 1];
  }
}

// Words first up to but not including end, with whatever was written between them. The span must
// hold at least one word, because end - 1 is read.
std::string ReviewText::span_text(std::size_t first, std::size_t end) const {
  if (source_.empty()) {
    const std::size_t from = words_[first].start_char;
    const std::size_t to = words_[end - 1].end_char;
    return base::to_utf8(std::u32string_view(chars_).substr(from, to - from));
  }
  const std::size_t from = word_bytes_[first].first;
  return source_.substr(from, word_bytes_[end - 1].second - from);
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

// Returns false and leaves the list untouched when a candidate covering the span's last word
// reaches past it: for words 2 to 4 (end 5), one that covers words 4 and 5 blocks the change.
// Otherwise candidates wholly inside are dropped for the new one. A candidate that starts before
// first and ends inside is kept, so callers must check the start of the span themselves.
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
  const auto by_word = [](const TermCandidate& a, const TermCandidate& b) {
    return a.first_word < b.first_word;
  };
  // The passes add their candidates after those in order: only those are sorted, then
  // merged in, which keeps the order of candidates that start at one word as sorting all
  // of them would.
  const auto tail = std::is_sorted_until(candidates.begin(), candidates.end(), by_word);
  if (tail == candidates.end()) return;
  // With first words 0, 4, 7, 2, 5 the tail begins at 2; it is sorted to 2, 5 and the merge gives
  // 0, 2, 4, 5, 7.
  std::stable_sort(tail, candidates.end(), by_word);
  std::inplace_merge(candidates.begin(), tail, candidates.end(), by_word);
}

// Looks only at the last candidate that starts at or before w, so a longer one that starts earlier
// is not found if candidates overlap. With candidates on words 0-1 and 5-7, word 6 finds the
// second and word 3 gives end().
std::vector<TermCandidate>::const_iterator candidate_covering(
    const std::vector<TermCandidate>& candidates, std::size_t w) {
  const auto after =
      std::partition_point(candidates.begin(), candidates.end(),
                           [w](const TermCandidate& c) { return c.first_word <= w; });
  if (after == candidates.begin()) return candidates.end();
  const auto last = std::prev(after);
  return last->first_word + last->word_count > w ? last : candidates.end();
}

// False for an empty list as well as for one that holds only anatomy.
bool names_clinical_term(const std::vector<TermCandidate>& candidates) {
  return std::any_of(candidates.begin(), candidates.end(),
                     [](const TermCandidate& c) { return c.kind != TermKind::kAnatomia; });
}

}  // namespace talmora::text
