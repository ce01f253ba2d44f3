#pragma once
// The focused element of the desktop and its text, through the accessibility layer.
// Every call blocks the calling thread for at most the query's time-out and answers
// none (or an empty list) when the information cannot be had. Callable from any
// thread; the backend serialises the queries on an accessibility thread of its own.
// Offsets and counts are characters (code points).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "talmora/platform/geometry.hpp"

namespace talmora::platform {

struct FocusedElement {
  std::string id;  // stable while the element exists; compare to tell elements apart
  int64_t process_id = 0;
  bool is_text = false;  // offers text (and so a caret)

  bool operator==(const FocusedElement&) const = default;
};

struct CaretText {
  FocusedElement element;
  std::string text;           // at most the asked number of characters, ending at the caret
  int64_t start = 0;          // offset of text's first character in the element
  int64_t caret = 0;          // offset of the caret (the selection's start when there is one)
  int64_t selection_end = 0;  // offset of the selection's end; equals caret without one
};

class Accessibility {
 public:
  virtual ~Accessibility() = default;
  virtual std::optional<FocusedElement> focused_element() = 0;
  // Up to n characters before the caret of the focused text element. A selection is
  // left out: the text ends at the selection's start.
  virtual std::optional<CaretText> text_before_caret(int64_t n) = 0;
  // The caret of the focused element in physical screen pixels (1 pixel wide).
  virtual std::optional<ScreenRect> caret_rect() = 0;
  // One rectangle per drawn line of the characters [start, end) of the element.
  virtual std::vector<ScreenRect> range_rects(const FocusedElement& element, int64_t start,
                                              int64_t end) = 0;
};

}  // namespace talmora::platform
