/*
 * Orders version strings by the semantic versioning rules. parse splits a text into three core
 * numbers and its pre-release identifiers, and compare_versions weighs the core first and the
 * identifiers after it. Text that does not parse yields no order, which is_newer_version treats as
 * not newer.
 */
#include "talmora/desktop/actualizacion/version_order.hpp"

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace talmora::desktop {
namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Refuses leading zeros and values beyond 64 bits: "0" is read, while "01" and
// "18446744073709551616" are not.
std::optional<uint64_t> number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Empty parts are kept, so "1..2" gives three parts and an empty text gives one. The callers rely
// on this to reject stray separators.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    parts.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

bool valid_identifier(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id) {
    bool ok =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return true;
}

struct Version {
  uint64_t core[3] = {0, 0, 0};
  // These views point into the parsed text, which must outlive the Version.
  std::vector<std::string_view> pre;
};

std::optional<Version> parse(std::string_view text) {
  // Build metadata is checked and then dropped, so "1.0.0+5" equals "1.0.0+9". It is cut off first
  // because it may contain a dash that would otherwise look like the start of a pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto id : split(text.substr(plus + 1), '.')) {
      if (!valid_identifier(id)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  Version v;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre = split(text.substr(dash + 1), '.');
    for (auto id : v.pre) {
      if (!valid_identifier(id) || (all_digits(id) && !number(id))) return std::nullopt;
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  for (size_t i = 0; i < 3; ++i) {
    auto n = number(core[i]);
    if (!n) return std::nullopt;
    v.core[i] = *n;
  }
  return v;
}

int compare_identifiers(std::string_view a, std::string_view b) {
  bool an = all_digits(a), bn = all_digits(b);
  if (an && bn) {
    // Dereferencing is sound because parse has already refused digit-only identifiers that number
    // cannot read.
    auto x = *number(a), y = *number(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (an != bn) return an ? -1 : 1;  // numeric identifiers sort first
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  auto x = parse(a), y = parse(b);
  if (!x || !y) return std::nullopt;
  for (size_t i = 0; i < 3; ++i) {
    if (x->core[i] != y->core[i]) return x->core[i] < y->core[i] ? -1 : 1;
  }
  if (x->pre.empty() || y->pre.empty()) {
    if (x->pre.empty() == y->pre.empty()) return 0;
    return x->pre.empty() ? 1 : -1;  // a release is newer than its pre-releases
  }
  // For 1.2.0-rc.2 against 1.2.0-rc.10 the first pair ties, then 2 < 10 as numbers gives -1; as
  // text the order would be reversed.
  for (size_t i = 0; i < x->pre.size() && i < y->pre.size(); ++i) {
    if (int c = compare_identifiers(x->pre[i], y->pre[i])) return c;
  }
  if (x->pre.size() == y->pre.size()) return 0;
  // When the shared identifiers tie, the shorter list is older: 1.0.0-a comes before 1.0.0-a.1.
  return x->pre.size() < y->pre.size() ? -1 : 1;
}

bool is_newer_version(std::string_view candidate, std::string_view running) {
  auto c = compare_versions(candidate, running);
  return c && *c > 0;
}

}  // namespace talmora::desktop
