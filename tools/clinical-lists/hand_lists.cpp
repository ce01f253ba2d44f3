/*
 * Reads hand-written text files through one shared line reader, then shapes the lines as a list, a
 * table of pairs or bare entries. A failure at any step gives nullopt with the reason in the error
 * string, and no partial result is returned.
 */
#include "hand_lists.hpp"

#include "talmora/base/file_io.hpp"
#include "talmora/base/unicode.hpp"
#include "words.hpp"

namespace clinical_lists {
namespace base = talmora::base;

namespace {

struct RawLine {
  std::string text;  // trimmed, blanks collapsed
  bool crlf = false;
  std::size_t number = 0;
};

std::optional<std::vector<RawLine>> read_lines(const std::filesystem::path& source,
                                               std::string& error) {
  const auto text = base::read_file(source);
  if (!text) {
    error = "no se puede leer " + source.string();
    return std::nullopt;
  }
  if (!base::is_valid_utf8(*text)) {
    error = source.string() + ": no es UTF-8 válido";
    return std::nullopt;
  }
  std::vector<RawLine> lines;
  std::string_view rest = *text;
  std::size_t number = 0;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The last line may lack a newline. There npos + 1 would wrap to 0, nothing would be removed
    // and the loop would not end.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    // Counted before empty lines are skipped, so an error message gives the line's place in the
    // source file.
    ++number;
    // Has to be read before the trim, after which the '\r' may be gone.
    const bool crlf = line.ends_with('\r');
    line = base::trim_white_space(line);
    if (line.empty()) continue;
    std::string normal;
    // Each side of the first TAB is squeezed on its own, so that the separator survives as exactly
    // one TAB with its meaning kept.
    if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos) {
      normal = squeeze(line.substr(0, tab)) + "\t" + squeeze(line.substr(tab + 1));
    } else {
      normal = squeeze(line);
    }
    lines.push_back({normal, crlf, number});
  }
  return lines;
}

}  // namespace

std::optional<ListFile> read_hand_list(const std::filesystem::path& source,
                                       const std::string& file_name, HandLineEnds ends,
                                       std::string& error) {
  const auto lines = read_lines(source, error);
  if (!lines) return std::nullopt;
  ListFile list;
  list.file_name = file_name;
  for (const RawLine& line : *lines) {
    LineEnd end = LineEnd::kLf;
    if (ends == HandLineEnds::kCrLf || (ends == HandLineEnds::kAsWritten && line.crlf)) {
      end = LineEnd::kCrLf;
    }
    list.lines.push_back({line.text, end});
  }
  // Empty lines are already gone, so blank lines above the header do no harm. The header needs "#"
  // and a space; a file without any lines fails here too.
  if (list.lines.empty() || !list.lines.front().text.starts_with("# ")) {
    error = source.string() + ": falta la cabecera";
    return std::nullopt;
  }
  return list;
}

std::optional<std::map<std::string, std::string>> read_pairs(const std::filesystem::path& source,
                                                             std::string& error) {
  const auto lines = read_lines(source, error);
  if (!lines) return std::nullopt;
  std::map<std::string, std::string> pairs;
  for (const RawLine& line : *lines) {
    if (line.text.starts_with("#")) continue;
    const std::size_t tab = line.text.find('\t');
    if (tab == std::string::npos) {
      error = source.string() + ":" + std::to_string(line.number) + ": falta el TAB";
      return std::nullopt;
    }
    // A word given twice keeps the spelling of its last line.
    pairs[line.text.substr(0, tab)] = line.text.substr(tab + 1);
  }
  return pairs;
}

std::optional<std::vector<std::string>> read_entries(const std::filesystem::path& source,
                                                     std::string& error) {
  const auto lines = read_lines(source, error);
  if (!lines) return std::nullopt;
  std::vector<std::string> entries;
  for (const RawLine& line : *lines) {
    if (!line.text.starts_with("#")) entries.push_back(line.text);
  }
  return entries;
}

}  // namespace clinical_lists
