#include "talmora/base/unicode.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstdint>

namespace talmora::base {
namespace {

TEST(Unicode, FullCaseMappings) {
  struct Case {
    const char* in;
    const char* lower;
    const char* upper;
  };
  const Case cases[] = {
      {"ÑANDÚ Café", "ñandú café", "ÑANDÚ CAFÉ"},
      {"straße", "straße", "STRASSE"},  // full mapping: ß -> SS
      {"İ", "i̇", "İ"},                  // dotted capital I lowers to i + U+0307
      {"ΟΔΟΣ", "οδος", "ΟΔΟΣ"},         // final sigma
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_lower(c.in), c.lower) << c.in;
    EXPECT_EQ(to_upper(c.in), c.upper) << c.in;
  }
}

TEST(Unicode, CountsAndCutsInCodePoints) {
  EXPECT_EQ(count_chars("añ😀"), 3u);
  EXPECT_EQ(take_chars("añ😀b", 3), "añ😀");
  EXPECT_EQ(take_chars("ab", 5), "ab");
  EXPECT_EQ(take_chars("", 0), "");
}

TEST(Unicode, WhiteSpaceAndWords) {
  // no-break space, ideographic space and line separator are all White_Space
  std::string text = "\u00A0 uno\tdos\u3000tres\u2028 ";
  auto words = split_words(text);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0], "uno");
  EXPECT_EQ(words[2], "tres");
  EXPECT_TRUE(split_words(" \t\n").empty());
  EXPECT_EQ(trim_white_space("\u00A0 hola mundo \n"), "hola mundo");
  EXPECT_EQ(trim_white_space("   "), "");
  // blanks of both kinds mixed at either end, letters of several bytes at the ends, and
  // bytes that are no UTF-8 (kept, as they are no blank)
  EXPECT_EQ(trim_white_space(" \t\u00A0 \u2003x y\u3000\r\n "), "x y");
  EXPECT_EQ(trim_white_space(" ñandú "), "ñandú");
  EXPECT_EQ(trim_white_space("\u00A0\u00A0"), "");
  EXPECT_EQ(trim_white_space(" \xC3 a\xE2\x80 "), "\xC3 a\xE2\x80");
}

TEST(Unicode, ByteRangeAnswersAgreeWithIcu) {
  for (char32_t c = 0; c < 0x100; ++c) {
    const auto code = static_cast<UChar32>(c);
    EXPECT_EQ(is_white_space(c), static_cast<bool>(u_hasBinaryProperty(code, UCHAR_WHITE_SPACE)))
        << static_cast<std::uint32_t>(c);
    EXPECT_EQ(is_alphabetic(c), static_cast<bool>(u_hasBinaryProperty(code, UCHAR_ALPHABETIC)))
        << static_cast<std::uint32_t>(c);
    const std::u32string one(1, c);
    EXPECT_EQ(to_u32(to_utf8(one)), one) << static_cast<std::uint32_t>(c);
  }
}

TEST(Unicode, LettersNumbersAndValidity) {
  EXPECT_TRUE(is_alphabetic(U'ñ'));
  EXPECT_TRUE(is_numeric(U'²'));
  EXPECT_TRUE(is_numeric(U'Ⅻ'));
  EXPECT_FALSE(is_alphanumeric(U'-'));
  EXPECT_TRUE(is_valid_utf8("café"));
  EXPECT_FALSE(is_valid_utf8("caf\xC3"));
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // encoded surrogate
  EXPECT_EQ(to_u32("a\xFF"), U"a\uFFFD");
}

}  // namespace
}  // namespace talmora::base
