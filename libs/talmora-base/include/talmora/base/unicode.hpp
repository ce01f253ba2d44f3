#pragma once
// Unicode helpers on ICU. Texts are UTF-8 std::string; "characters" are Unicode
// scalar values (code points). Case changes use the full, locale-independent mappings.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace talmora::base {

bool is_valid_utf8(std::string_view text);

// Decodes UTF-8; an invalid sequence becomes U+FFFD.
std::u32string to_u32(std::string_view utf8);
std::string to_utf8(std::u32string_view text);
std::string to_utf8(char32_t c);

std::size_t count_chars(std::string_view utf8);
// The first n characters of the text (all of it when shorter).
std::string take_chars(std::string_view utf8, std::size_t n);

std::string to_lower(std::string_view utf8);
std::string to_upper(std::string_view utf8);
std::u32string to_lower(std::u32string_view text);
std::u32string to_upper(std::u32string_view text);

bool is_white_space(char32_t c);  // the White_Space property
bool is_alphabetic(char32_t c);   // the Alphabetic property
bool is_numeric(char32_t c);      // general category Nd, Nl or No
inline bool is_alphanumeric(char32_t c) {
  return is_alphabetic(c) || is_numeric(c);
}
// One byte of a UTF-8 text that is a digit 0-9 (no other script's digits).
constexpr bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

// Removes Unicode white space at both ends.
std::string_view trim_white_space(std::string_view utf8);

// The maximal runs of non-white-space characters, in order, as views into the text.
std::vector<std::string_view> split_words(std::string_view utf8);

}  // namespace talmora::base
