/*
 * Finds what a summary states that its transcript does not bear out. Numbers are gathered from
 * both texts as sets of normalised strings and compared; drug names are found in the summary
 * through the term index and looked up in the folded transcript. The result holds the numbers
 * first, sorted, and then the drugs in the order the index reports them.
 */
#include "talmora/resumen/lib/fact_check.hpp"

#include <algorithm>

#include "talmora/base/unicode.hpp"
#include "talmora/resumen/lib/fact_lines.hpp"
#include "talmora/text/terms/review_terms.hpp"

namespace talmora::resumen {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Commas, slashes and hyphens do not cut, so "120/80" and "1,5" each stay one number.
bool cuts_tokens(char32_t c) {
  switch (c) {
    case U'(':
    case U')':
    case U'[':
    case U']':
    case U'\u00AB':
    case U'\u00BB':
    case U'"':
    case U'\u201C':
    case U'\u201D':
    case U';':
      return true;
    default:
      return base::is_white_space(c);
  }
}

// Keeps the span from the first to the last digit, so "50mg," gives "50", then drops the dots, so
// "1.000" and "1000" compare equal.
void add_number(std::string_view token, std::unordered_set<std::string>& numbers) {
  const std::size_t first = token.find_first_of("0123456789");
  if (first == std::string_view::npos) return;
  const std::size_t last = token.find_last_of("0123456789");
  token = token.substr(first, last - first + 1);
  // Clock times and stamps are not treated as figures: "[00:01:05]" has already lost its brackets
  // as token cutters.
  if (is_time_like(token)) return;
  std::string number;
  for (char c : token) {
    if (c != '.') number.push_back(c);
  }
  numbers.insert(std::move(number));
}

}  // namespace

// Accepts two or three parts of one or two digits: "8:30" and "00:12:45" pass, "8:" fails on its
// empty part. Ranges are not checked, so "99:99" passes too.
bool is_time_like(std::string_view token) {
  std::size_t parts = 0;
  std::size_t pos = 0;
  for (;;) {
    std::size_t colon = token.find(':', pos);
    std::string_view part =
        token.substr(pos, colon == std::string_view::npos ? std::string_view::npos : colon - pos);
    if (part.empty() || part.size() > 2 || !std::all_of(part.begin(), part.end(), is_digit)) {
      return false;
    }
    ++parts;
    if (colon == std::string_view::npos) break;
    pos = colon + 1;
  }
  return parts == 2 || parts == 3;
}

std::unordered_set<std::string> collect_numbers(std::string_view text) {
  std::unordered_set<std::string> numbers;
  const std::u32string chars = base::to_u32(text);
  std::u32string token;
  for (char32_t c : chars) {
    if (cuts_tokens(c)) {
      if (!token.empty()) add_number(base::to_utf8(token), numbers);
      token.clear();
    } else {
      token.push_back(c);
    }
  }
  // The last token has no cutting character after it, so it is added here.
  if (!token.empty()) add_number(base::to_utf8(token), numbers);
  return numbers;
}

std::vector<std::string> find_unsupported_facts(std::string_view summary,
                                                std::string_view transcript,
                                                const text::TermIndex& index) {
  const auto known = collect_numbers(transcript);
  std::vector<std::string> result;
  for (const auto& number : collect_numbers(summary)) {
    if (!known.contains(number)) result.push_back(number);
  }
  // The set has no fixed order; sorting makes the result repeatable. The order is that of strings,
  // so "10" comes before "9".
  std::sort(result.begin(), result.end());

  const std::string folded_transcript = fold_for_match(transcript);
  // One entry per drug, in the form of its first mention: "Metformina" after
  // "metformina" is the same drug.
  std::vector<std::string> listed;
  for (const auto& finding : text::review_terms(index, summary)) {
    if (finding.kind != text::TermKind::kMedicamento) continue;
    std::string folded = fold_for_match(finding.text);
    if (folded.empty() || folded_transcript.find(folded) != std::string::npos) continue;
    if (std::find(listed.begin(), listed.end(), folded) != listed.end()) continue;
    listed.push_back(std::move(folded));
    result.push_back(finding.text);
  }
  return result;
}

}  // namespace talmora::resumen
