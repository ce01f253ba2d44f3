#include "talmora/text/pipeline/emails.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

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
    if (!out.empty()) {
      if (auto part = address_part(out.back())) {
        local.push_back(*part);
        local_start = out.size() - 1;
        while (local_start >= 2 && is_word(out[local_start - 1], "punto")) {
          auto earlier = address_part(out[local_start - 2]);
          if (!earlier) break;
          local.insert(local.begin(), *earlier);
          local_start -= 2;
        }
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
