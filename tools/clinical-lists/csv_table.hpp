#pragma once
// A delimited text table read whole: header names and rows of fields, double-quoted
// fields with "" escapes allowed, a byte order mark and blanks before the header dropped.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace clinical_lists {

struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;

  // Index of a column by its header name; nullopt when absent.
  std::optional<std::size_t> column(std::string_view name) const;
};

// Parses the text; a row with another field count than the header is kept as it is.
CsvTable parse_csv(std::string_view text, char separator);

// Reads and parses a file; nullopt when it cannot be read.
std::optional<CsvTable> read_csv(const std::filesystem::path& path, char separator);

}  // namespace clinical_lists
