/*
 * Handles the model's fact lists as text: recognises "[hh:mm:ss]" stamps, replaces or removes
 * those that no paragraph has, and turns a list into separate lines that each carry their stamp.
 * It also folds case and accents so that a line can be tested against the keywords that make it
 * essential. The functions keep no state between calls.
 */
#include "talmora/resumen/lib/fact_lines.hpp"

#include <algorithm>

#include "talmora/base/unicode.hpp"
#include "talmora/resumen/lib/prompts.hpp"

namespace talmora::resumen {
namespace {

// Length in bytes of "[hh:mm:ss]", brackets included.
constexpr std::size_t kStampSize = 10;

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

bool starts_with_stamp(std::string_view text) {
  return text.size() >= kStampSize && is_stamp_at(text, 0);
}

}  // namespace

// Checks the shape only, not the ranges. The length test comes first because the fixed indexes
// below need all ten bytes.
bool is_stamp_at(std::string_view text, std::size_t at) {
  if (at + kStampSize > text.size()) return false;
  std::string_view s = text.substr(at, kStampSize);
  return s[0] == '[' && is_ascii_digit(s[1]) && is_ascii_digit(s[2]) && s[3] == ':' &&
         is_ascii_digit(s[4]) && is_ascii_digit(s[5]) && s[6] == ':' && is_ascii_digit(s[7]) &&
         is_ascii_digit(s[8]) && s[9] == ']';
}

// Only a stamp at the very start of a paragraph counts; one further inside the text does not
// become known.
std::set<std::string, std::less<>> paragraph_stamps(const std::vector<std::string>& texts) {
  std::set<std::string, std::less<>> stamps;
  for (const auto& text : texts) {
    if (starts_with_stamp(text)) stamps.insert(text.substr(0, kStampSize));
  }
  return stamps;
}

// Known stamps are copied, and unknown ones become the replacement or, when that is empty,
// disappear.
std::string rewrite_stamps(std::string_view text, const std::set<std::string, std::less<>>& known,
                           std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t open = text.find('[', i);
    if (open == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    if (!is_stamp_at(text, open)) {
      // Only the bracket is consumed, so in "[[00:00:05]" the stamp after the first bracket is
      // still found.
      out.push_back('[');
      i = open + 1;
      continue;
    }
    std::string_view stamp = text.substr(open, kStampSize);
    i = open + kStampSize;
    if (known.contains(stamp)) {
      out.append(stamp);
    } else if (!replacement.empty()) {
      out.append(replacement);
    } else if (i < text.size() && text[i] == ' ') {
      // One following space goes with a removed stamp, so "a [09:00:00] b" becomes "a b" without a
      // double space.
      ++i;
    }
  }
  return out;
}

// A stamp holds for the lines below it until another appears: "[00:01:05]", "- Fiebre", "* Tos"
// give "[00:01:05] Fiebre" and "[00:01:05] Tos". Lines before the first stamp stay without one.
std::vector<std::string> parse_fact_lines(std::string_view text) {
  std::vector<std::string> facts;
  std::string stamp;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }

    line = base::trim_white_space(line);
    if (starts_with_stamp(line)) {
      stamp = std::string(line.substr(0, kStampSize));
      line = base::trim_white_space(line.substr(kStampSize));
    }
    // Leading spaces, asterisks, dashes and bullets (U+2022, E2 80 A2).
    for (;;) {
      if (!line.empty() && (line[0] == ' ' || line[0] == '*' || line[0] == '-')) {
        line.remove_prefix(1);
      } else if (line.starts_with("\u2022")) {
        // The bullet takes three bytes in UTF-8.
        line.remove_prefix(3);
      } else {
        break;
      }
    }
    if (line.empty()) continue;
    std::string fact = stamp.empty() ? std::string(line) : stamp + " " + std::string(line);
    // The stamp is part of the comparison, so the same words at another moment are kept as a
    // separate fact.
    if (std::find(facts.begin(), facts.end(), fact) == facts.end()) facts.push_back(fact);
  }
  return facts;
}

// Folds A to Z and the Spanish accented vowels, including ü; other characters, such as ñ, pass
// unchanged. Both sides of a comparison must be in this form.
std::string fold_for_match(std::string_view text) {
  std::u32string chars = base::to_u32(text);
  for (char32_t& c : chars) {
    if (c >= U'A' && c <= U'Z') {
      c = c - U'A' + U'a';
      continue;
    }
    switch (c) {
      case U'Á':
      case U'á':
        c = U'a';
        break;
      case U'É':
      case U'é':
        c = U'e';
        break;
      case U'Í':
      case U'í':
        c = U'i';
        break;
      case U'Ó':
      case U'ó':
        c = U'o';
        break;
      case U'Ú':
      case U'ú':
      case U'Ü':
      case U'ü':
        c = U'u';
        break;
      default:
        break;
    }
  }
  return base::to_utf8(chars);
}

// The model's choice is enough by itself; otherwise a keyword anywhere in the folded line decides,
// even inside a longer word.
bool is_key_fact(bool is_law, std::string_view line, bool selected) {
  if (selected) return true;
  const std::string folded = fold_for_match(line);
  for (std::string_view keyword : key_fact_keywords(is_law)) {
    if (folded.find(keyword) != std::string::npos) return true;
  }
  return false;
}

}  // namespace talmora::resumen
