/*
 * Answers questions about the caret and the text before it through the accessibility service, and
 * about the front window's frame through the foreground service. Only text_before_caret retries.
 * open_focused_text takes a snapshot that range_holds compares and range_rectangles searches; the
 * snapshot's start offset turns a position found in it back into a position in the element.
 */
#include "talmora/inject/locate/caret_location.hpp"

#include "talmora/base/unicode.hpp"

namespace talmora::inject {

namespace {

constexpr int kTextTries = 4;
constexpr auto kRetryPause = std::chrono::milliseconds(60);
// A target that does not answer within the accessibility time-out is not asked again
// once this much time has gone: the dictation goes on without the caret context.
constexpr auto kTextBudget = std::chrono::milliseconds(1000);

// Keeps the character as it is when its lower case is not exactly one character. Folded text thus
// has the same length as the original, and range_rectangles can use an index in one as an offset
// in the other.
char32_t fold(char32_t c) {
  const std::u32string lower = base::to_lower(std::u32string_view(&c, 1));
  return lower.size() == 1 ? lower[0] : c;
}

std::u32string folded(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out) c = fold(c);
  return out;
}

}  // namespace

std::optional<ScreenRect> caret_rect(const Desktop& desktop) {
  if (!desktop.accessibility) return std::nullopt;
  return desktop.accessibility->caret_rect();
}

std::optional<std::string> text_before_caret(const Desktop& desktop, int64_t n) {
  if (!desktop.accessibility || n < 0) return std::nullopt;
  base::Clock& clock = *desktop.clock;
  const auto deadline = clock.now() + kTextBudget;
  for (int attempt = 0; attempt < kTextTries; ++attempt) {
    if (attempt > 0) {
      // The budget is checked only before a retry. With queries of 600 ms, the second starts at
      // 660 ms and ends at 1260 ms, so there is no third.
      if (clock.now() >= deadline) break;
      clock.sleep_for(kRetryPause);
    }
    if (auto before = desktop.accessibility->text_before_caret(n)) return before->text;
  }
  return std::nullopt;
}

std::optional<FocusedTextRange> open_focused_text(const Desktop& desktop, int64_t n) {
  if (!desktop.accessibility || n < 0) return std::nullopt;
  auto before = desktop.accessibility->text_before_caret(n);
  if (!before) return std::nullopt;
  return FocusedTextRange{std::move(before->element), before->start, base::to_u32(before->text)};
}

bool range_holds(const FocusedTextRange& range, std::string_view typed) {
  return folded(range.text) == folded(base::to_u32(typed));
}

std::vector<std::vector<ScreenRect>> range_rectangles(const Desktop& desktop,
                                                      const FocusedTextRange& range,
                                                      const std::vector<std::string>& texts) {
  std::vector<std::vector<ScreenRect>> out(texts.size());
  if (!desktop.accessibility) return out;
  const std::u32string haystack = folded(range.text);
  size_t from = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::u32string needle = folded(base::to_u32(texts[i]));
    if (needle.empty()) continue;
    const size_t at = haystack.find(needle, from);
    // A miss leaves its list empty and does not move the search start. In "fiebre y FIEBRE alta",
    // the texts "fiebre", "fiebre", "ausente", "alta" match at 0, 9, nowhere and 16.
    if (at == std::u32string::npos) continue;
    const auto start = range.start + static_cast<int64_t>(at);
    out[i] = desktop.accessibility->range_rects(range.element, start,
                                                start + static_cast<int64_t>(needle.size()));
    from = at + needle.size();
  }
  return out;
}

std::optional<ScreenRect> foreground_window_rect(const Desktop& desktop) {
  if (!desktop.foreground) return std::nullopt;
  auto front = desktop.foreground->foreground_window();
  if (!front) return std::nullopt;
  return desktop.foreground->window_rect(front->window);
}

}  // namespace talmora::inject
