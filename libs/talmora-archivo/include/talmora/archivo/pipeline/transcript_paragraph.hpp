#pragma once
// One paragraph of a recording's transcript: where it begins, who speaks and what.

#include <cstdint>
#include <optional>
#include <string>

namespace talmora::archivo {

struct TranscriptParagraph {
  // The speaker's number, 0-based; none when speakers were not identified.
  std::optional<uint64_t> speaker;
  std::string text;  // UTF-8
  double start = 0;  // seconds from the beginning of the recording

  bool operator==(const TranscriptParagraph&) const = default;
};

}  // namespace talmora::archivo
