/*
 * Checks parse_csv against small texts with the quirks of real tables, comparing the whole header
 * and all rows, and checks the lookup of a column by its name.
 */
#include "csv_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace clinical_lists {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct CsvCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string text;
  char separator;
  std::vector<std::string> header;
  Rows rows;
};

class CsvTest : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvTest, ReadsHeaderAndRows) {
  const CsvCase& c = GetParam();
  const CsvTable table = parse_csv(c.text, c.separator);
  EXPECT_EQ(table.header, c.header);
  EXPECT_EQ(table.rows, c.rows);
}

// Inside a quoted field a doubled quote stands for one, so "dijo ""sí""" reads as dijo "sí". A
// line of bare separators is a row of empty fields, whereas a blank line gives no row.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvTest,
    ::testing::Values(
        CsvCase{"plain", "a,b\n1,2\n", ',', {"a", "b"}, Rows{{"1", "2"}}},
        // The SISPRO CIE-10 file opens with a byte order mark, the CUPS file with blanks.
        CsvCase{
            "bom", "\xEF\xBB\xBF\"a\",\"b\"\r\n\"1\",\"2\"\r\n", ',', {"a", "b"}, Rows{{"1", "2"}}},
        CsvCase{
            "leading_blanks", "    \"a\",\"b\"\n\"x\",\"y\"", ',', {"a", "b"}, Rows{{"x", "y"}}},
        CsvCase{"quoted_separator_and_quote",
                "a,b\n\"1,5\",\"dijo \"\"sí\"\"\"\n",
                ',',
                {"a", "b"},
                Rows{{"1,5", "dijo \"sí\""}}},
        CsvCase{"quoted_line_break", "a,b\n\"x\ny\",z\n", ',', {"a", "b"}, Rows{{"x\ny", "z"}}},
        CsvCase{"empty_fields", "a,b,c\n,,\n", ',', {"a", "b", "c"}, Rows{{"", "", ""}}},
        CsvCase{"pipe",
                "Id|Nombre\n1|HIDRALAZINA\n",
                '|',
                {"Id", "Nombre"},
                Rows{{"1", "HIDRALAZINA"}}},
        CsvCase{"blank_lines_skipped", "a\n\n1\n\n", ',', {"a"}, Rows{{"1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Column positions count from zero and the name must match in case: "Nombre" is 1, "nombre" is
// nullopt.
TEST(CsvTable, FindsColumnsByHeaderName) {
  const CsvTable table = parse_csv("Codigo,Nombre\nA00,COLERA\n", ',');
  EXPECT_EQ(table.column("Nombre"), 1u);
  EXPECT_EQ(table.column("nombre"), std::nullopt);
}

}  // namespace
}  // namespace clinical_lists
