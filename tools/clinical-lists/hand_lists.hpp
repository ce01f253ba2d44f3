#pragma once
// The lists written by hand (tools/clinical-lists/hand): read, checked and normalised
// into their embedded form.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "list_file.hpp"

namespace clinical_lists {

enum class HandLineEnds { kLf, kCrLf, kAsWritten };

// Reads a hand-written list: header and section lines ("#") and entries, each trimmed,
// blanks inside collapsed (a TAB between two names kept), empty lines dropped. Line ends
// follow `ends`; kAsWritten keeps each line's own end. The error names file and line.
std::optional<ListFile> read_hand_list(const std::filesystem::path& source,
                                       const std::string& file_name, HandLineEnds ends,
                                       std::string& error);

// Reads a TAB-separated table of two columns (word, spelling); "#" lines are comments.
std::optional<std::map<std::string, std::string>> read_pairs(const std::filesystem::path& source,
                                                             std::string& error);

// Reads the entries of a hand file (no header kept), normalised as above.
std::optional<std::vector<std::string>> read_entries(const std::filesystem::path& source,
                                                     std::string& error);

}  // namespace clinical_lists
