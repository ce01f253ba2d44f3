#pragma once
// Where the caret of the focused application is, what text stands before it, and where
// words of that text are drawn on the screen. Every operation blocks the calling worker
// thread for at most the accessibility layer's time-outs and never fails: it answers
// none (or empty lists) when the information cannot be had, so a hung application costs
// the dictation its caret context and nothing else. Rectangles are physical pixels.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/inject/desktop.hpp"
#include "talmora/platform/geometry.hpp"

namespace talmora::inject {

using platform::ScreenRect;

// The caret of the focused element, one pixel wide; at the end of a line, the right
// edge of the character before it.
std::optional<ScreenRect> caret_rect(const Desktop& desktop);

// At most n characters before the caret; a selection counts as what will be typed
// over, so the text ends at its start. An empty text means the caret is at the start of
// the field. Retries a few times, 60 ms apart, while the element is not yet readable.
std::optional<std::string> text_before_caret(const Desktop& desktop, int64_t n);

// The characters that end at the caret of the focused element when it was opened: the
// text just typed, unless the user moved the caret meanwhile.
struct FocusedTextRange {
  platform::FocusedElement element;
  int64_t start = 0;  // offset of text's first character in the element
  std::u32string text;
};

std::optional<FocusedTextRange> open_focused_text(const Desktop& desktop, int64_t n);

// Whether the range holds exactly the typed text (case ignored): false while the
// application has not yet taken in every key sent to it.
bool range_holds(const FocusedTextRange& range, std::string_view typed);

// For each text in order, the rectangles of its next occurrence in the range (case
// ignored), searching after the previous match; an empty list when it is not found.
std::vector<std::vector<ScreenRect>> range_rectangles(const Desktop& desktop,
                                                      const FocusedTextRange& range,
                                                      const std::vector<std::string>& texts);

// The rectangle of the window in front, its frame included.
std::optional<ScreenRect> foreground_window_rect(const Desktop& desktop);

}  // namespace talmora::inject
