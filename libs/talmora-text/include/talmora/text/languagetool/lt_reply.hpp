#pragma once
// The records read from the local LanguageTool server's /v2/check reply: only the
// matches, where each lies (in UTF-16 units of the text that was sent), its suggested
// replacements and its rule id. A reply is accepted whole or refused whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/base/result.hpp"

namespace talmora::text {

struct Replacement {
  std::string value;
  bool operator==(const Replacement&) const = default;
};

struct Rule {
  std::string id;
  bool operator==(const Rule&) const = default;
};

struct Match {
  uint64_t offset = 0;  // UTF-16 code units from the start of the text sent
  uint64_t length = 0;  // UTF-16 code units
  std::vector<Replacement> replacements;
  Rule rule;
  bool operator==(const Match&) const = default;
};

struct CheckResponse {
  std::vector<Match> matches;
  bool operator==(const CheckResponse&) const = default;
};

// Reads a whole reply body. Every record may come as an object (keys in any order,
// unknown keys skipped, each field exactly once) or as an array of its field values in
// declaration order. The error message names the fault and where it lies; it is meant
// for nobody but a developer.
base::Result<CheckResponse> read_check_response(std::string_view body);

}  // namespace talmora::text
