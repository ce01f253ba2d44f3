#pragma once
// A text cut into what the typing sends at once: each word with the spaces after it,
// and Enter and Tab as keys of their own. Between two segments the focus is checked.

#include <cstddef>
#include <string>
#include <vector>

namespace talmora::inject {

struct TypingSegment {
  enum class Kind { kText, kEnter, kTab };
  Kind kind = Kind::kText;
  std::string text;       // kText only: the word and its trailing spaces (UTF-8)
  size_t source = 0;      // byte offset in the split text where the segment begins
  size_t source_end = 0;  // byte offset just after it (a CR LF pair counts whole)

  bool operator==(const TypingSegment&) const = default;
};

// Tab and line feed end the current run and become keys; CR LF is one Enter, a lone
// CR is dropped; a run ends after its spaces when a non-space follows.
std::vector<TypingSegment> split_for_typing(const std::string& text);

// Key events that typing the segment takes: a down and an up per character, four for
// a character outside the Basic Multilingual Plane (its two surrogates), two for a key.
size_t key_event_count(const TypingSegment& segment);

}  // namespace talmora::inject
