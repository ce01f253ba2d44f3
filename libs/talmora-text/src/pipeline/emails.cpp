#include "talmora/text/pipeline/emails.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "talmora/text/pipeline/spoken_numbers.hpp"
#include "word_case.hpp"

namespace talmora::text {
namespace {

// The lower-case text of a Word made only of ASCII letters and digits.
std::optional<std::string> address_part(const Token& t) {
  if (!t.is_word()) return std::nullopt;
  std::string lower = lower_word(t.text);
  if (lower.empty()) return std::nullopt;
  bool plain = std::all_of(lower.begin(), lower.end(),
                           [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
  if (!plain) return std::nullopt;
  return lower;
}

bool is_word(const Token& t, std::string_view lower) {
  return t.is_word() && lower_word_is(t.text, lower);
}

bool is_top_level(std::string_view part) {
  return std::find(std::begin(EMAIL_TOP_LEVEL_DOMAINS), std::end(EMAIL_TOP_LEVEL_DOMAINS), part) !=
         std::end(EMAIL_TOP_LEVEL_DOMAINS);
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '.';
    out += p;
  }
  return out;
}

// The digits of number words said inside an address: digit by digit ("uno dos"), one value
// word ("sesenta") or tens and units ("sesenta y dos").
std::optional<std::string> spoken_digits(const Tokens& tokens, std::size_t from, std::size_t to) {
  std::vector<std::uint64_t> values;
  for (std::size_t k = from; k < to; ++k) {
    const auto v =
        tokens[k].is_word() ? number_word_value_of(lower_word(tokens[k].text)) : std::nullopt;
    if (!v && !(to - from == 3 && k == from + 1 && is_word(tokens[k], "y"))) return std::nullopt;
    if (v) values.push_back(*v);
  }
  if (values.size() == 1) return std::to_string(values.front());
  if (to - from == 3) {
    const bool tens_and_unit = values[0] >= 30 && values[0] <= 90 && values[0] % 10 == 0 &&
                               values[1] >= 1 && values[1] <= 9;
    if (!tens_and_unit) return std::nullopt;
    return std::to_string(values[0] + values[1]);
  }
  std::string digits;
  for (std::uint64_t v : values) {
    if (v > 9) return std::nullopt;
    digits += static_cast<char>('0' + v);
  }
  return digits;
}

struct LocalPart {
  std::string text;
  std::size_t start;  // index of its first token
};

// The last part of a local part said with a number after it, just before "arroba": "rosa
// punto martinez sesenta" ends with "martinez60". Taken only when a "punto" joins the
// name to an earlier part, so the word before a plain name is never drawn in.
std::optional<LocalPart> numbered_part(const Tokens& out) {
  constexpr std::size_t kMostNumberWords = 4;
  std::size_t numbers = 0;
  while (numbers < kMostNumberWords && numbers < out.size() &&
         (is_word(out[out.size() - 1 - numbers], "y") ||
          (out[out.size() - 1 - numbers].is_word() &&
           is_number_word(lower_word(out[out.size() - 1 - numbers].text))))) {
    ++numbers;
  }
  if (numbers == 0 || out.size() < numbers + 3) return std::nullopt;
  const std::size_t name = out.size() - 1 - numbers;
  auto part = address_part(out[name]);
  if (!part || is_number_word(*part) || !is_word(out[name - 1], "punto") ||
      !address_part(out[name - 2])) {
    return std::nullopt;
  }
  auto digits = spoken_digits(out, name + 1, out.size());
  if (!digits) return std::nullopt;
  return LocalPart{*part + *digits, name};
}

}  // namespace

Tokens assemble_emails(Tokens tokens) {
  Tokens out;
  out.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!is_word(tokens[i], "arroba")) {
      out.push_back(std::move(tokens[i]));
      continue;
    }
    // Local part: backwards from the last output token, over "punto" pairs.
    std::vector<std::string> local;
    std::size_t local_start = out.size();
    std::optional<LocalPart> last = numbered_part(out);
    if (!last && !out.empty()) {
      if (auto part = address_part(out.back())) last = LocalPart{*part, out.size() - 1};
    }
    if (last) {
      local.push_back(last->text);
      local_start = last->start;
      while (local_start >= 2 && is_word(out[local_start - 1], "punto")) {
        auto earlier = address_part(out[local_start - 2]);
        if (!earlier) break;
        local.insert(local.begin(), *earlier);
        local_start -= 2;
      }
    }
    // Domain: forwards from the token after "arroba".
    std::vector<std::string> domain;
    std::size_t domain_end = i;  // index of the last domain token taken
    if (!local.empty() && i + 1 < tokens.size()) {
      if (auto first = address_part(tokens[i + 1])) {
        domain.push_back(*first);
        domain_end = i + 1;
        while (domain_end + 2 < tokens.size() && is_word(tokens[domain_end + 1], "punto")) {
          auto more = address_part(tokens[domain_end + 2]);
          if (!more) break;
          domain.push_back(*more);
          domain_end += 2;
        }
      }
    }
    while (domain.size() >= 2 && !is_top_level(domain.back())) {
      domain.pop_back();
      domain_end -= 2;
    }
    if (local.empty() || domain.size() < 2) {
      out.push_back(std::move(tokens[i]));
      continue;
    }
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(local_start), out.end());
    out.push_back(Token::literal(join(local) + "@" + join(domain)));
    i = domain_end;
  }
  return out;
}

}  // namespace talmora::text
