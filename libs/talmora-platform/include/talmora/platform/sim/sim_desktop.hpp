#pragma once
// The `sim` desktop for unit tests: windows owned by processes, one of them in front,
// each with at most one text field (text, caret, selection). It answers the foreground
// and accessibility queries and takes typed text like a real desktop, deterministically.
// All members are thread-safe.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "talmora/platform/accessibility.hpp"
#include "talmora/platform/foreground.hpp"
#include "talmora/platform/key_injector.hpp"

namespace talmora::platform::sim {

struct SimWindow {
  uint64_t id = 0;
  int64_t process_id = 0;
  std::string process_name;  // lower case, as process_file_name answers it
  Elevation elevation = Elevation::kNo;
  ScreenRect rect;
  bool has_text_field = true;
  // Where the field draws its characters: character i of a line at
  // (x + i * char_width, y + line * line_height).
  ScreenRect field_origin{10, 10, 8, 16};
};

class SimDesktop final : public ForegroundQuery, public Accessibility {
 public:
  void add_window(SimWindow window);
  // Brings the window to the front (0: no window in front).
  void focus(uint64_t window_id);
  // The field of the window: its text and the caret, with an optional selection
  // [caret, selection_end) (offsets in characters).
  void set_field(uint64_t window_id, const std::string& text, size_t caret,
                 std::optional<size_t> selection_end = std::nullopt);
  std::string field_text(uint64_t window_id) const;
  size_t field_caret(uint64_t window_id) const;

  // ForegroundQuery
  std::optional<ForegroundWindow> foreground_window() override;
  std::optional<ScreenRect> window_rect(uint64_t window) override;
  std::optional<std::string> process_file_name(int64_t process_id) override;
  Elevation process_elevation(int64_t process_id) override;

  // Accessibility
  std::optional<FocusedElement> focused_element() override;
  std::optional<CaretText> text_before_caret(int64_t n) override;
  std::optional<ScreenRect> caret_rect() override;
  std::vector<ScreenRect> range_rects(const FocusedElement& element, int64_t start,
                                      int64_t end) override;

  // Used by SimKeyInjector: one character into the field in front, replacing the
  // selection. False when nothing in front takes it (no window, no field, elevated).
  bool receive(char32_t c);

 private:
  struct Field {
    std::u32string text;
    size_t caret = 0;
    size_t selection_end = 0;
  };
  const SimWindow* front() const;
  ScreenRect char_rect(const SimWindow& w, const Field& f, size_t offset) const;

  mutable std::mutex mutex_;
  std::map<uint64_t, SimWindow> windows_;
  std::map<uint64_t, Field> fields_;
  uint64_t front_ = 0;
};

// Types into a SimDesktop. Tests can queue the texts they expect to be typed, in
// order ("expected next"): once a text is queued, a call whose text differs from the
// head of the queue (or comes when it is empty) is recorded as a mismatch, and
// verify() reports mismatches and texts never typed.
class SimKeyInjector final : public KeyInjector {
 public:
  explicit SimKeyInjector(SimDesktop& desktop) : desktop_(desktop) {}

  base::Status release_modifiers() override;
  base::Result<TypingReport> type_text(std::string_view utf8) override;

  void expect_next(std::string text);
  // Runs before each character is typed (index in the call's text); lets a test move
  // the focus in the middle of typing.
  void on_character(std::function<void(size_t index)> hook);
  base::Status verify() const;
  std::vector<std::string> typed() const;
  int modifier_releases() const;

 private:
  SimDesktop& desktop_;
  mutable std::mutex mutex_;
  std::deque<std::string> expected_;
  bool checking_ = false;
  std::vector<std::string> mismatches_;
  std::vector<std::string> typed_;
  std::function<void(size_t)> hook_;
  int modifier_releases_ = 0;
};

}  // namespace talmora::platform::sim
