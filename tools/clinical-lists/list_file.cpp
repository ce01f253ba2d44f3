/*
 * Collects lines in memory and joins them into the bytes of a file; lines come out in the order
 * they were added.
 */
#include "list_file.hpp"

namespace clinical_lists {

void ListFile::header(const std::string& text, LineEnd end) {
  lines.push_back({"# " + text, end});
}

void ListFile::entry(const std::string& text, LineEnd end) {
  lines.push_back({text, end});
}

std::string ListFile::bytes() const {
  std::string out;
  for (const ListLine& line : lines) {
    out += line.text;
    out += line.end == LineEnd::kCrLf ? "\r\n" : "\n";
  }
  return out;
}

std::vector<std::string> ListFile::entries() const {
  std::vector<std::string> out;
  for (const ListLine& line : lines) {
    // Judged by the text alone, so a line added through entry() that starts with "#" is not
    // returned.
    if (!line.text.starts_with("#")) out.push_back(line.text);
  }
  return out;
}

}  // namespace clinical_lists
