#pragma once
// Small UTF-8 helpers of the dictation: counting and cutting by code point, trimming
// and ASCII-and-Latin lower case for comparisons.

#include <string>
#include <string_view>

namespace talmora::desktop {

inline bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

inline size_t utf8_length(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += is_continuation(c) ? 0 : 1;
  return n;
}

// The last n code points of s (all of it when shorter).
inline std::string last_chars(std::string_view s, size_t n) {
  size_t i = s.size();
  size_t count = 0;
  while (i > 0 && count < n) {
    --i;
    if (!is_continuation(s[i])) ++count;
  }
  return std::string(s.substr(i));
}

inline bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline std::string_view trim_end(std::string_view s) {
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

inline std::string_view trim(std::string_view s) {
  s = trim_end(s);
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  return s;
}

// Lower case for ASCII and the Latin-1 capitals (Á..Þ), enough to compare typed text.
std::string lower(std::string_view s);

inline bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace talmora::desktop
