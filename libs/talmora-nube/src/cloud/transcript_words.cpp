/*
 * Tidies a transcript: decimal points become commas, white space becomes single spaces, and words
 * beyond what the audio's duration allows are left out and counted.
 */
#include "talmora/nube/cloud/transcript_words.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace talmora::nube {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether the "." at `dot` is a decimal point.
bool decimal_point_at(std::string_view text, std::size_t dot) {
  std::size_t int_start = dot;
  while (int_start > 0 && is_digit(text[int_start - 1])) --int_start;
  if (int_start == dot) return false;
  if (int_start > 0 && (text[int_start - 1] == ',' || text[int_start - 1] == '.')) return false;

  std::size_t frac_end = dot + 1;
  while (frac_end < text.size() && is_digit(text[frac_end])) ++frac_end;
  if (frac_end + 1 < text.size() && text[frac_end] == '.' && is_digit(text[frac_end + 1])) {
    return false;
  }

  // A whole part of zeros takes any number of decimals, so "0.125" becomes "0,125". Otherwise one
  // or two are needed: "3.5" changes, while "1.500" stays, as its point may group thousands.
  std::size_t fraction = frac_end - dot - 1;
  bool all_zero =
      text.substr(int_start, dot - int_start).find_first_not_of('0') == std::string_view::npos;
  return all_zero ? fraction >= 1 : fraction == 1 || fraction == 2;
}

}  // namespace

std::string decimal_point_to_comma(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The test reads `text`, not `out`, so commas already written do not affect later points.
    if (text[i] == '.' && decimal_point_at(text, i)) out[i] = ',';
  }
  return out;
}

CappedText limit_words_to_duration(std::string_view text, double seconds,
                                   const CutChooser& choose_cut) {
  std::string commas = decimal_point_to_comma(base::trim_white_space(text));
  // The words are views into `commas`, which must outlive them.
  std::vector<std::string_view> words = split_words(commas);
  // For 2.5 s the limit is 2.5 * 6 + 4 = 19 words. A zero, negative or NaN duration leaves 4.
  double limit = std::ceil((seconds > 0 ? seconds : 0.0) * 6 + 4);
  std::size_t keep = words.size();
  if (static_cast<double>(words.size()) > limit) {
    keep = static_cast<std::size_t>(limit);
    // The chooser can shorten the text further but not exceed the limit.
    if (choose_cut) keep = std::min(keep, choose_cut(words, keep));
  }
  CappedText out;
  out.omitted = words.size() - keep;
  for (std::size_t i = 0; i < keep; ++i) {
    if (i) out.text += ' ';
    out.text += words[i];
  }
  return out;
}

}  // namespace talmora::nube
