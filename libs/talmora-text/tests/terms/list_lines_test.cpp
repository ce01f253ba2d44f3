#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "talmora/text/terms/term_lists.hpp"

namespace talmora::text {
namespace {

struct ListLinesCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

class ListLinesTest : public ::testing::TestWithParam<ListLinesCase> {};

TEST_P(ListLinesTest, GivesTrimmedEntries) {
  const ListLinesCase& c = GetParam();
  const std::vector<std::string_view> got = list_lines(c.text);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines);
  for (std::string_view line : got) {
    // Views into the caller's text, not copies.
    EXPECT_GE(line.data(), c.text.data());
    EXPECT_LE(line.data() + line.size(), c.text.data() + c.text.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListLinesTest,
    ::testing::Values(
        ListLinesCase{"empty", "", {}},
        ListLinesCase{"lf", "# cabecera\nhígado\nbazo\n", {"hígado", "bazo"}},
        ListLinesCase{"crlf", "# cabecera\r\nhígado\r\nbazo\r\n", {"hígado", "bazo"}},
        ListLinesCase{"mixed_ends", "# a\r\nhígado\nbazo\r\nriñón", {"hígado", "bazo", "riñón"}},
        ListLinesCase{"no_final_line_end", "tronco encefálico", {"tronco encefálico"}},
        ListLinesCase{"blank_and_white_lines", "\n  \n\t\r\nbazo\n\n", {"bazo"}},
        // Only a "#" at the start of the trimmed line marks a header or section title.
        ListLinesCase{"indented_header", "  # sección\nvitamina B12 #1\n", {"vitamina B12 #1"}},
        ListLinesCase{"inner_tab_kept", "Abalpin\tamlodipino \r\n", {"Abalpin\tamlodipino"}},
        // U+00A0 and U+3000 are Unicode white space and are trimmed like blanks.
        ListLinesCase{"unicode_white_space", "\u00a0colon\u3000\n", {"colon"}},
        ListLinesCase{"lone_cr_is_not_a_line_end", "a\rb\n", {"a\rb"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talmora::text
