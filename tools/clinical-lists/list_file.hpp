#pragma once
// One output list: its header lines, its lines (entries and "#" section titles) and the
// line end each line is written with.

#include <filesystem>
#include <string>
#include <vector>

namespace clinical_lists {

enum class LineEnd { kLf, kCrLf };

struct ListLine {
  std::string text;
  LineEnd end = LineEnd::kLf;
};

struct ListFile {
  std::string file_name;
  std::vector<ListLine> lines;  // header lines ("# ...") first

  // Appends a header line "# text".
  void header(const std::string& text, LineEnd end);
  void entry(const std::string& text, LineEnd end);
  std::string bytes() const;
  // The entries (lines that are not "#" lines).
  std::vector<std::string> entries() const;
};

}  // namespace clinical_lists
