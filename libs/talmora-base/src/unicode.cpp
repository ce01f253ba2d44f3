/*
 * Converts between UTF-8, UTF-16 and UTF-32 and offers character counting, case mapping, trimming
 * and word splitting on top of ICU. Most UTF-8 functions share one walker that hands each code
 * point to a callback with its start and end byte offsets, so results can be cut from the original
 * bytes. Case mapping goes from UTF-32 to UTF-16 for ICU and back. Trimming and splitting return
 * views into the caller's text, which must outlive them.
 */
#include "talmora/base/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace talmora::base {
namespace {

// Walks a UTF-8 text one code point at a time; invalid sequences yield U+FFFD.
template <class F>
void for_each_char(std::string_view s, F&& f) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  int32_t len = static_cast<int32_t>(s.size());
  int32_t i = 0;
  while (i < len) {
    int32_t start = i;
    UChar32 c;
    // U8_NEXT moves i past the sequence and sets c negative when it is ill-formed.
    U8_NEXT(p, i, len, c);
    if (c < 0) c = 0xFFFD;
    f(static_cast<char32_t>(c), static_cast<std::size_t>(start), static_cast<std::size_t>(i));
  }
}

std::u16string to_u16(std::u32string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // Code points above U+FFFF need a surrogate pair: U+1F600 becomes D83D DE00.
    if (c > 0xFFFF) {
      out.push_back(static_cast<char16_t>(U16_LEAD(c)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::u32string from_u16(const std::u16string& s) {
  std::u32string out;
  out.reserve(s.size());
  int32_t i = 0, len = static_cast<int32_t>(s.size());
  while (i < len) {
    UChar32 c;
    U16_NEXT(s.data(), i, len, c);
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

std::u32string change_case(std::u32string_view text, bool upper) {
  if (text.empty()) return {};
  std::u16string in = to_u16(text);
  // Case mapping can lengthen text, as when "ß" becomes "SS", so the output starts with three
  // units for each input unit and a few spare.
  std::u16string out(in.size() * 3 + 8, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  auto convert = [&](std::u16string& dst) {
    // ICU functions return at once when status already holds a failure, so it is cleared before
    // the second try.
    status = U_ZERO_ERROR;
    auto* d = reinterpret_cast<UChar*>(dst.data());
    const auto* s = reinterpret_cast<const UChar*>(in.data());
    return upper ? u_strToUpper(d, static_cast<int32_t>(dst.size()), s,
                                static_cast<int32_t>(in.size()), "", &status)
                 : u_strToLower(d, static_cast<int32_t>(dst.size()), s,
                                static_cast<int32_t>(in.size()), "", &status);
  };
  int32_t n = convert(out);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // On overflow ICU returns the length it needs. A buffer of exactly that size leaves no room
    // for a terminator, which is only a warning and not a U_FAILURE.
    out.assign(static_cast<std::size_t>(n), u'\0');
    n = convert(out);
  }
  // A failed conversion gives the text back unchanged.
  if (U_FAILURE(status)) return std::u32string(text);
  out.resize(static_cast<std::size_t>(n));
  return from_u16(out);
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  int32_t len = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < len) {
    UChar32 c;
    U8_NEXT(p, i, len, c);
    if (c < 0) return false;
  }
  return true;
}

std::u32string to_u32(std::string_view utf8) {
  std::u32string out;
  // A code point takes at least one byte, so the byte count is enough room.
  out.reserve(utf8.size());
  for_each_char(utf8, [&](char32_t c, std::size_t, std::size_t) { out.push_back(c); });
  return out;
}

std::string to_utf8(char32_t c) {
  char buf[4];
  int32_t i = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(buf), i, 4, static_cast<UChar32>(c), error);
  // These are the UTF-8 bytes of U+FFFD, given for values that have no encoding, such as
  // surrogates or numbers above U+10FFFF.
  if (error) return "\xEF\xBF\xBD";
  return std::string(buf, static_cast<std::size_t>(i));
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += to_utf8(c);
    }
  }
  return out;
}

std::size_t count_chars(std::string_view utf8) {
  std::size_t n = 0;
  for_each_char(utf8, [&](char32_t, std::size_t, std::size_t) { ++n; });
  return n;
}

// Cuts after the n-th code point and copies the original bytes, so invalid sequences inside the
// kept part stay as they were. For "añb" and n = 2, the ends are 1 and 3, and the result is the
// first 3 bytes. A text with fewer than n characters comes back whole.
std::string take_chars(std::string_view utf8, std::size_t n) {
  std::size_t count = 0, end = 0;
  for_each_char(utf8, [&](char32_t, std::size_t, std::size_t stop) {
    if (count < n) {
      ++count;
      end = stop;
    }
  });
  return std::string(utf8.substr(0, end));
}

std::u32string to_lower(std::u32string_view text) {
  return change_case(text, false);
}
std::u32string to_upper(std::u32string_view text) {
  return change_case(text, true);
}
std::string to_lower(std::string_view utf8) {
  // The way through UTF-32 replaces invalid sequences with U+FFFD, even where no letter changes
  // case.
  return to_utf8(to_lower(to_u32(utf8)));
}
std::string to_upper(std::string_view utf8) {
  return to_utf8(to_upper(to_u32(utf8)));
}

// ASCII answers without asking ICU: most dictated text is ASCII, and these are asked for
// every character.
bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}
bool is_alphabetic(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}
bool is_numeric(char32_t c) {
  // Covers more than decimal digits: "½" and "Ⅷ" count too.
  auto cat = u_charType(static_cast<UChar32>(c));
  return cat == U_DECIMAL_DIGIT_NUMBER || cat == U_LETTER_NUMBER || cat == U_OTHER_NUMBER;
}

std::string_view trim_white_space(std::string_view utf8) {
  // An ASCII byte is a character of its own whatever comes before it, so ASCII blanks come
  // off the ends at once, and a line that then begins and ends with ASCII is trimmed.
  const auto ascii_blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!utf8.empty() && ascii_blank(utf8.front())) utf8.remove_prefix(1);
  while (!utf8.empty() && ascii_blank(utf8.back())) utf8.remove_suffix(1);
  if (utf8.empty() || (static_cast<unsigned char>(utf8.front()) < 0x80 &&
                       static_cast<unsigned char>(utf8.back()) < 0x80)) {
    return utf8;
  }
  // A non-ASCII character at an end may still be white space, so the whole text is walked. For
  // U+00A0 followed by "a" the bytes are C2 A0 61; the blank is skipped, first becomes 2 and last
  // 3, which leaves "a". Blanks between other characters stay, because last moves on to each later
  // non-blank.
  std::size_t first = utf8.size(), last = 0;
  bool any = false;
  for_each_char(utf8, [&](char32_t c, std::size_t start, std::size_t stop) {
    if (is_white_space(c)) return;
    if (!any) first = start;
    any = true;
    last = stop;
  });
  if (!any) return utf8.substr(0, 0);
  return utf8.substr(first, last - first);
}

std::vector<std::string_view> split_words(std::string_view utf8) {
  std::vector<std::string_view> words;
  bool in_word = false;
  std::size_t word_start = 0;
  for_each_char(utf8, [&](char32_t c, std::size_t start, std::size_t) {
    bool space = is_white_space(c);
    // A word closes at the start of the first blank after it; further blanks find in_word false
    // and add no empty words.
    if (space && in_word) {
      words.push_back(utf8.substr(word_start, start - word_start));
      in_word = false;
    } else if (!space && !in_word) {
      word_start = start;
      in_word = true;
    }
  });
  // A word that runs to the end of the text meets no blank to close it.
  if (in_word) words.push_back(utf8.substr(word_start));
  return words;
}

}  // namespace talmora::base
