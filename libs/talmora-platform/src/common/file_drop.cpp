/*
 * Turns the text/uri-list of a drag into local file paths and names the stages of a drag. The list
 * is cut into lines, and each line that is neither blank nor a comment must pass as a file URI of
 * this machine before its path is percent-decoded. A line that fails is left out without spoiling
 * the others, so the result may be empty.
 */
#include <optional>

#include "talmora/platform/shell.hpp"

namespace talmora::platform {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both hex digits must be there: "%4" at the end of the text fails the whole decoding.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Only `text` is lowered, so `prefix` must be given in lower case.
bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::optional<std::string> local_path(std::string_view uri) {
  if (!starts_with_ci(uri, "file:")) return std::nullopt;
  std::string_view rest = uri.substr(5);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    // The size check makes this an exact match, so "localhost.example" is refused.
    const bool local = host.empty() || (host.size() == 9 && starts_with_ci(host, "localhost"));
    if (!local) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  // Checked before decoding: a raw "?" or "#" would start a query or fragment, while "%23" passes
  // and becomes a "#" in the file name.
  if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  auto path = percent_decoded(rest);
  // "%00" decodes to a NUL, which would cut the path short in C calls.
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace

std::string_view file_drop_kind_name(FileDropKind kind) {
  switch (kind) {
    case FileDropKind::enter:
      return "enter";
    case FileDropKind::over:
      return "over";
    case FileDropKind::drop:
      return "drop";
    case FileDropKind::leave:
      return "leave";
  }
  return "leave";
}

std::vector<std::string> local_paths_from_uri_list(std::string_view uri_list) {
  std::vector<std::string> paths;
  while (!uri_list.empty()) {
    const size_t end = uri_list.find('\n');
    std::string_view line = uri_list.substr(0, end);
    // The last line needs no newline; the empty view then ends the loop.
    uri_list = end == std::string_view::npos ? std::string_view() : uri_list.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    if (auto path = local_path(line)) paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace talmora::platform
