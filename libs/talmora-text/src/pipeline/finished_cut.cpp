/*
 * Finds how many leading words can be processed on their own and still give the start of what all
 * the words give together. The whole is processed once, then ever shorter beginnings from the
 * limit down, until one fits; 0 means that none did. Each try runs the full dictation steps again.
 */
#include "talmora/text/pipeline/finished_cut.hpp"

#include <string>

#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/abbreviations.hpp"

namespace talmora::text {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_gap(char c) {
  return c == ' ' || c == '\n' || c == '\t';
}

std::string joined(const std::vector<std::string_view>& words, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += words[i];
  }
  return out;
}

// A number ends before the gap, or one begins after it (past an opening mark or a
// sign: "(2015)", "$1.500").
bool number_touches(std::string_view before, std::string_view after) {
  if (!before.empty() && is_digit(before.back())) return true;
  const std::size_t first = after.find_first_not_of("([\"'$+-");
  return first != std::string_view::npos && is_digit(after[first]);
}

}  // namespace

std::size_t finished_text_cut(const Processor& processor,
                              const std::vector<std::string_view>& words, std::size_t limit) {
  // With no words held back, the answer is all of them and nothing is processed.
  if (limit >= words.size()) return words.size();
  const std::string whole = process_dictation(processor, joined(words, words.size()));
  const std::vector<std::string_view> finished = base::split_words(whole);
  for (std::size_t keep = limit; keep > 0; --keep) {
    const std::string part = process_dictation(processor, joined(words, keep));
    if (part.empty() || !std::string_view(whole).starts_with(part)) continue;
    // The match must end at a gap: "caso" also begins "casos", but the next byte there is a
    // letter.
    if (part.size() < whole.size() && !is_gap(whole[part.size()])) continue;
    const std::size_t gap = base::split_words(part).size();
    // Equal text is not enough beside a number or within an abbreviation, so such a gap is passed
    // over and a shorter beginning is tried.
    if (gap < finished.size() &&
        (number_touches(finished[gap - 1], finished[gap]) || abbreviation_spans(finished, gap))) {
      continue;
    }
    return keep;
  }
  return 0;
}

}  // namespace talmora::text
