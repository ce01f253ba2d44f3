#include "talmora/inject/typing/typing_segment.hpp"

#include "talmora/base/unicode.hpp"

namespace talmora::inject {

namespace {

// Length in bytes of the UTF-8 sequence that starts with this byte (1 for a stray byte,
// which the decoder turns into one replacement character).
size_t sequence_length(const std::string& text, size_t at) {
  const auto b = static_cast<unsigned char>(text[at]);
  size_t n = 1;
  if (b >= 0xf0 && b <= 0xf4) {
    n = 4;
  } else if (b >= 0xe0) {
    n = 3;
  } else if (b >= 0xc2 && b < 0xe0) {
    n = 2;
  }
  if (at + n > text.size()) return 1;
  for (size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return 1;
  }
  return n;
}

}  // namespace

std::vector<TypingSegment> split_for_typing(const std::string& text) {
  std::vector<TypingSegment> out;
  TypingSegment run;
  bool in_run = false;
  auto end_run = [&](size_t at) {
    if (!in_run) return;
    run.source_end = at;
    out.push_back(std::move(run));
    run = TypingSegment{};
    in_run = false;
  };
  auto key = [&](TypingSegment::Kind kind, size_t at, size_t end) {
    end_run(at);
    out.push_back(TypingSegment{kind, {}, at, end});
  };
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\t') {
      key(TypingSegment::Kind::kTab, i, i + 1);
      ++i;
    } else if (c == '\n') {
      key(TypingSegment::Kind::kEnter, i, i + 1);
      ++i;
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        key(TypingSegment::Kind::kEnter, i, i + 2);
        i += 2;
      } else {
        // A lone carriage return is not typed; the run goes on around it.
        ++i;
      }
    } else {
      const size_t n = sequence_length(text, i);
      if (!in_run) {
        run.source = i;
        in_run = true;
      }
      run.text.append(text, i, n);
      i += n;
      if (c == ' ' && (i >= text.size() || text[i] != ' ')) end_run(i);
    }
  }
  end_run(text.size());
  return out;
}

size_t key_event_count(const TypingSegment& segment) {
  if (segment.kind != TypingSegment::Kind::kText) return 2;
  size_t n = 0;
  for (char32_t c : base::to_u32(segment.text)) n += c > 0xffff ? 4 : 2;
  return n;
}

}  // namespace talmora::inject
