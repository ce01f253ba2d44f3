/*
 * Models a desktop as windows with optional text fields, plus a key injector that types into it.
 * Caret queries and typed characters go to the front window, which focus() selects. Field text is
 * held as UTF-32, so carets and ranges count code points, not UTF-8 bytes. The injector records
 * each text, compares it with any expectations and passes its characters one by one to receive(),
 * which edits the field; verify() then reports the differences.
 */
#include "talmora/platform/sim/sim_desktop.hpp"

#include <algorithm>

#include "talmora/base/unicode.hpp"

namespace talmora::platform::sim {

namespace {
std::string element_id(uint64_t window) {
  return "sim:" + std::to_string(window) + ":field";
}
}  // namespace

void SimDesktop::add_window(SimWindow window) {
  std::lock_guard lock(mutex_);
  const uint64_t id = window.id;
  // try_emplace keeps the text and caret of an existing field when a window is added again under
  // the same id.
  if (window.has_text_field) fields_.try_emplace(id);
  windows_[id] = std::move(window);
}

void SimDesktop::focus(uint64_t window_id) {
  std::lock_guard lock(mutex_);
  front_ = windows_.count(window_id) ? window_id : 0;
}

void SimDesktop::set_field(uint64_t window_id, const std::string& text, size_t caret,
                           std::optional<size_t> selection_end) {
  std::lock_guard lock(mutex_);
  Field& f = fields_[window_id];
  f.text = base::to_u32(text);
  f.caret = std::min(caret, f.text.size());
  // The selection runs from caret to selection_end, never backwards. For "hello" with caret 2, an
  // end of 9 becomes 5 and an end of 1 becomes 2.
  f.selection_end = std::clamp(selection_end.value_or(f.caret), f.caret, f.text.size());
}

std::string SimDesktop::field_text(uint64_t window_id) const {
  std::lock_guard lock(mutex_);
  auto it = fields_.find(window_id);
  return it == fields_.end() ? std::string() : base::to_utf8(it->second.text);
}

size_t SimDesktop::field_caret(uint64_t window_id) const {
  std::lock_guard lock(mutex_);
  auto it = fields_.find(window_id);
  return it == fields_.end() ? 0 : it->second.caret;
}

// Takes no lock: the caller must hold mutex_ and keep it while using the pointer, which refers
// into windows_.
const SimWindow* SimDesktop::front() const {
  auto it = windows_.find(front_);
  return it == windows_.end() ? nullptr : &it->second;
}

std::optional<ForegroundWindow> SimDesktop::foreground_window() {
  std::lock_guard lock(mutex_);
  const SimWindow* w = front();
  if (!w) return std::nullopt;
  return ForegroundWindow{w->id, w->process_id};
}

std::optional<ScreenRect> SimDesktop::window_rect(uint64_t window) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return std::nullopt;
  return it->second.rect;
}

std::optional<std::string> SimDesktop::process_file_name(int64_t process_id) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, w] : windows_) {
    if (w.process_id == process_id) return w.process_name;
  }
  return std::nullopt;
}

Elevation SimDesktop::process_elevation(int64_t process_id) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, w] : windows_) {
    if (w.process_id == process_id) return w.elevation;
  }
  return Elevation::kUnknown;
}

std::optional<FocusedElement> SimDesktop::focused_element() {
  std::lock_guard lock(mutex_);
  const SimWindow* w = front();
  if (!w || !fields_.count(w->id)) return std::nullopt;
  return FocusedElement{element_id(w->id), w->process_id, true};
}

std::optional<CaretText> SimDesktop::text_before_caret(int64_t n) {
  std::lock_guard lock(mutex_);
  const SimWindow* w = front();
  if (!w || n < 0) return std::nullopt;
  auto it = fields_.find(w->id);
  if (it == fields_.end()) return std::nullopt;
  const Field& f = it->second;
  CaretText out;
  out.element = FocusedElement{element_id(w->id), w->process_id, true};
  out.caret = static_cast<int64_t>(f.caret);
  out.selection_end = static_cast<int64_t>(f.selection_end);
  // Near the start of the field fewer than n characters come back: caret 3 with n 10 gives start 0
  // and three characters.
  out.start = std::max<int64_t>(0, out.caret - n);
  out.text = base::to_utf8(
      f.text.substr(static_cast<size_t>(out.start), static_cast<size_t>(out.caret - out.start)));
  return out;
}

ScreenRect SimDesktop::char_rect(const SimWindow& w, const Field& f, size_t offset) const {
  size_t line = 0, column = 0;
  for (size_t i = 0; i < offset && i < f.text.size(); ++i) {
    if (f.text[i] == U'\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  const ScreenRect& o = w.field_origin;
  return ScreenRect{w.rect.x + o.x + double(column) * o.width,
                    w.rect.y + o.y + double(line) * o.height, o.width, o.height};
}

std::optional<ScreenRect> SimDesktop::caret_rect() {
  std::lock_guard lock(mutex_);
  const SimWindow* w = front();
  if (!w) return std::nullopt;
  auto it = fields_.find(w->id);
  if (it == fields_.end()) return std::nullopt;
  // Measured at the end of the selection, which equals the caret when nothing is selected.
  ScreenRect r = char_rect(*w, it->second, it->second.selection_end);
  r.width = 1;
  return r;
}

std::vector<ScreenRect> SimDesktop::range_rects(const FocusedElement& element, int64_t start,
                                                int64_t end) {
  std::lock_guard lock(mutex_);
  std::vector<ScreenRect> lines;
  const SimWindow* w = front();
  if (!w || element.id != element_id(w->id) || start < 0 || end <= start) return lines;
  const Field& f = fields_.at(w->id);
  for (int64_t i = start; i < end && i < static_cast<int64_t>(f.text.size()); ++i) {
    if (f.text[static_cast<size_t>(i)] == U'\n') continue;
    const ScreenRect r = char_rect(*w, f, static_cast<size_t>(i));
    // Characters on one line share the same y, so they widen one rectangle. In "ab\ncd", the range
    // 1 to 5 gives two: one cell for b and two for cd.
    if (!lines.empty() && lines.back().y == r.y) {
      lines.back().width = r.x + r.width - lines.back().x;
    } else {
      lines.push_back(r);
    }
  }
  return lines;
}

bool SimDesktop::receive(char32_t c) {
  std::lock_guard lock(mutex_);
  const SimWindow* w = front();
  if (!w || w->elevation == Elevation::kYes) return false;
  auto it = fields_.find(w->id);
  if (it == fields_.end()) return false;
  Field& f = it->second;
  // Replaces the selection, or inserts when it is empty. With "hello", caret 1 and selection end
  // 3, typing X gives "hXlo" and caret 2.
  f.text.replace(f.caret, f.selection_end - f.caret, 1, c);
  ++f.caret;
  f.selection_end = f.caret;
  return true;
}

base::Status SimKeyInjector::release_modifiers() {
  std::lock_guard lock(mutex_);
  ++modifier_releases_;
  return {};
}

base::Result<TypingReport> SimKeyInjector::type_text(std::string_view utf8) {
  std::function<void(size_t)> hook;
  {
    // The lock covers only the bookkeeping. The hook is copied and called without it, so it may
    // use this injector's locking methods, and a hook replaced during typing takes effect from the
    // next text.
    std::lock_guard lock(mutex_);
    const std::string text(utf8);
    typed_.push_back(text);
    if (!checking_) {
      // No expectations queued: typing is only recorded.
    } else if (expected_.empty()) {
      mismatches_.push_back("unexpected: " + text);
    } else {
      if (expected_.front() != text) {
        mismatches_.push_back("expected: " + expected_.front() + " typed: " + text);
      }
      // Removed on a mismatch too, so one wrong text does not shift the later comparisons.
      expected_.pop_front();
    }
    hook = hook_;
  }
  const std::u32string chars = base::to_u32(utf8);
  TypingReport report{0, chars.size()};
  for (size_t i = 0; i < chars.size(); ++i) {
    // Runs before each character, and receive() looks up the front window anew each time, so a
    // hook that moves the focus redirects the remaining characters.
    if (hook) hook(i);
    if (!desktop_.receive(chars[i])) {
      return base::error("the system accepted only " + std::to_string(report.sent) + " of " +
                         std::to_string(report.expected) + " keyboard events");
    }
    ++report.sent;
  }
  return report;
}

void SimKeyInjector::expect_next(std::string text) {
  std::lock_guard lock(mutex_);
  checking_ = true;
  expected_.push_back(std::move(text));
}

void SimKeyInjector::on_character(std::function<void(size_t)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

// Expectations still queued count as problems, so call this after the typing is done.
base::Status SimKeyInjector::verify() const {
  std::lock_guard lock(mutex_);
  std::string problems;
  for (const auto& m : mismatches_) problems += m + "\n";
  for (const auto& e : expected_) problems += "never typed: " + e + "\n";
  if (!problems.empty()) return base::error(problems);
  return {};
}

std::vector<std::string> SimKeyInjector::typed() const {
  std::lock_guard lock(mutex_);
  return typed_;
}

int SimKeyInjector::modifier_releases() const {
  std::lock_guard lock(mutex_);
  return modifier_releases_;
}

}  // namespace talmora::platform::sim
