/*
 * Types an edit into the application that had the focus when the job began. anchor_typing_target
 * records the window, process and focused element; apply_typing_edit cuts the text into segments
 * and, for each, runs guard_passes and then send_segment, ending at the first stop. A stop carries
 * a byte offset into the edit, and the text from there on is returned as untyped. The focus check
 * may change the anchor, so the public functions that take a target lock its mutex first.
 */
#include "talmora/inject/typing/typing_target.hpp"

#include "talmora/base/unicode.hpp"
#include "talmora/inject/typing/typing_segment.hpp"

namespace talmora::inject {

namespace {

using platform::Elevation;
using platform::FocusedElement;

constexpr auto kNotepadPause = std::chrono::milliseconds(10);

struct Front {
  uint64_t window = 0;
  std::optional<int64_t> process_id;
};

Front front_now(const Desktop& desktop) {
  Front out;
  if (!desktop.foreground) return out;
  if (auto w = desktop.foreground->foreground_window()) {
    out.window = w->window;
    out.process_id = w->process_id;
  }
  return out;
}

std::optional<FocusedElement> focused_now(const Desktop& desktop) {
  if (!desktop.accessibility) return std::nullopt;
  return desktop.accessibility->focused_element();
}

std::optional<std::string> name_of(const Desktop& desktop, std::optional<int64_t> process_id) {
  if (!desktop.foreground || !process_id) return std::nullopt;
  return desktop.foreground->process_file_name(*process_id);
}

// Missing values compare equal too: an anchor made with no window in front matches for as long as
// none is in front.
bool same_window(const FocusAnchor& anchor, const Front& front) {
  return front.window == anchor.window && front.process_id == anchor.process_id;
}

// Compares the element in focus now with the anchored one, adopting a text element
// once when the anchored element was not one. No answer is not a change: the target
// answers the accessibility query only once it has handled the keys sent before it,
// and a busy editor on a loaded machine takes longer than the query's time-out. The
// window and its process were checked already, without the target's help.
bool same_focused_element(const Desktop& desktop, FocusAnchor& anchor, bool may_adopt) {
  auto now = focused_now(desktop);
  if (!now) return true;
  if (anchor.element && now->id == anchor.element->id) return true;
  if (may_adopt && !anchor.is_text && anchor.element_state == ElementState::kHeld && now->is_text) {
    // From here on the adopted element is the one compared. The state is no longer kHeld, so a
    // move to yet another element fails the check.
    anchor.element = std::move(now);
    anchor.is_text = true;
    anchor.element_state = ElementState::kAdopted;
    return true;
  }
  return false;
}

bool guard_passes(const Desktop& desktop, FocusAnchor& anchor) {
  if (!same_window(anchor, front_now(desktop))) return false;
  // Without an anchored element there is nothing to compare, so the accessibility service is not
  // asked at all.
  if (anchor.element_state == ElementState::kNone) return true;
  return same_focused_element(desktop, anchor, true);
}

uint32_t events_of(std::u32string_view chars) {
  uint32_t n = 0;
  for (char32_t c : chars) n += c > 0xffff ? 4 : 2;
  return n;
}

// Byte length of the first `chars` characters of a UTF-8 text.
size_t bytes_of_chars(const std::string& text, size_t chars) {
  return base::take_chars(text, chars).size();
}

struct Stop {
  InjectError error;
  size_t untyped_from = 0;  // byte offset of the text from which nothing was typed
};

// Sends one segment; on a short count answers where the untyped part begins.
std::optional<Stop> send_segment(const TypingTarget& target, const TypingSegment& segment) {
  platform::KeyInjector& keys = *target.desktop.keys;
  // Enter and Tab segments carry no text of their own, so the character for the injector is
  // supplied here.
  const std::string text = segment.kind == TypingSegment::Kind::kEnter ? std::string("\n")
                           : segment.kind == TypingSegment::Kind::kTab ? std::string("\t")
                                                                       : segment.text;
  const std::u32string chars = base::to_u32(text);
  if (target.pacing.per_character) {
    // Moves on by the UTF-8 length of each character sent: in "ñu " at source 10, a refused "u"
    // gives offset 12, as "ñ" takes two bytes.
    size_t offset = segment.source;
    for (char32_t c : chars) {
      const std::string one = base::to_utf8(c);
      auto report = keys.type_text(one);
      if (!report.ok() || report->sent < report->expected) {
        return Stop{InjectError::partially_accepted(0, events_of(std::u32string(1, c))), offset};
      }
      if (segment.kind == TypingSegment::Kind::kText) offset += one.size();
      if (target.pacing.char_pause) target.desktop.clock->sleep_for(*target.pacing.char_pause);
    }
    return std::nullopt;
  }
  auto report = keys.type_text(text);
  const uint32_t expected = events_of(chars);
  if (!report.ok()) {
    return Stop{InjectError::partially_accepted(0, expected), segment.source};
  }
  if (report->sent < report->expected) {
    // The injector's count is used as a number of characters, while the error reports key events
    // and the offset is in bytes. For "año " at source 5 with 2 sent, that makes 4 of 8 events and
    // an offset of 5 + 3 = 8.
    const size_t sent = report->sent;
    const uint32_t sent_events = events_of(std::u32string_view(chars).substr(0, sent));
    const size_t from = segment.kind == TypingSegment::Kind::kText
                            ? segment.source + bytes_of_chars(segment.text, sent)
                            : segment.source;
    return Stop{InjectError::partially_accepted(sent_events, expected), from};
  }
  return std::nullopt;
}

bool runs_as_other_user(const TypingTarget& target) {
  const Desktop& desktop = target.desktop;
  return desktop.foreground && target.anchor.process_id &&
         desktop.foreground->process_elevation(*target.anchor.process_id) == Elevation::kYes;
}

}  // namespace

TypingPacing pacing_for_foreground(const Desktop& desktop) {
  TypingPacing pacing;
  // An unknown program name compares unequal here, so it gets the default pacing: whole segments
  // without pauses.
  if (name_of(desktop, front_now(desktop).process_id) == "notepad.exe") {
    pacing.per_character = true;
    pacing.char_pause = kNotepadPause;
  }
  return pacing;
}

TypingTarget anchor_typing_target(const Desktop& desktop) {
  TypingTarget target;
  target.desktop = desktop;
  target.pacing = pacing_for_foreground(desktop);
  const Front front = front_now(desktop);
  target.anchor.window = front.window;
  target.anchor.process_id = front.process_id;
  if (auto element = focused_now(desktop)) {
    // The flag is read before the element is moved into the anchor. If no element was read, the
    // state stays kNone.
    target.anchor.is_text = element->is_text;
    target.anchor.element = std::move(element);
    target.anchor.element_state = ElementState::kHeld;
  }
  return target;
}

bool target_still_focused(TypingTarget& target) {
  std::lock_guard lock(*target.guard);
  return guard_passes(target.desktop, target.anchor);
}

TypingOutcome apply_typing_edit(TypingTarget& target, const TypingEdit& edit) {
  // The mutex is not recursive, so the loop below calls guard_passes directly;
  // target_still_focused would lock it a second time.
  std::lock_guard lock(*target.guard);
  TypingOutcome outcome;
  if (!target.desktop.keys) {
    outcome.error = InjectError::partially_accepted(0, 0).message();
    outcome.untyped = edit.text;
    return outcome;
  }
  // The check for another user runs once, after the guard has passed for the first segment. An
  // empty edit has no segments and ends as a success.
  bool first = true;
  for (const TypingSegment& segment : split_for_typing(edit.text)) {
    std::optional<Stop> stop;
    if (!guard_passes(target.desktop, target.anchor)) {
      stop = Stop{InjectError::focus_changed(), segment.source};
    } else if (first && runs_as_other_user(target)) {
      // Nothing refuses synthetic keys on X11: a program of another user is refused
      // here, before its first key.
      outcome.error = "elevated";
      outcome.untyped = edit.text;
      return outcome;
    } else {
      stop = send_segment(target, segment);
    }
    first = false;
    if (!stop) continue;
    // Takes in the later segments as well: if the focus is lost before the second segment of "Hola
    // mundo", the offset is 5 and "mundo" is returned.
    outcome.untyped = edit.text.substr(stop->untyped_from);
    // Only refused keys lead to this question, which is about the program in front now; a focus
    // change keeps its own message.
    if (stop->error.kind == InjectError::Kind::kPartiallyAccepted &&
        target_is_elevated(target.desktop) == Elevation::kYes) {
      outcome.error = "elevated";
    } else {
      outcome.error = stop->error.message();
    }
    return outcome;
  }
  return outcome;
}

std::string describe_focus_change(TypingTarget& target) {
  std::lock_guard lock(*target.guard);
  const Desktop& desktop = target.desktop;
  const FocusAnchor& anchor = target.anchor;
  const std::string anchored = name_of(desktop, anchor.process_id).value_or("");
  const Front front = front_now(desktop);
  if (front.process_id == anchor.process_id) {
    if (front.window != anchor.window) return "otra ventana de " + anchored;
    // With no anchored element, the same window and process already count as the same focus.
    bool same = anchor.element_state == ElementState::kNone;
    if (!same) {
      auto now = focused_now(desktop);
      // Unlike in the guard, an element that cannot be read now counts as a different one. Nothing
      // is adopted here either, so describing the change leaves the anchor as it was.
      same = now && anchor.element && now->id == anchor.element->id;
    }
    return (same ? "mismo foco en " : "otro control dentro de ") + anchored;
  }
  return "anclado a " + anchored + ", ahora al frente " +
         name_of(desktop, front.process_id).value_or("");
}

std::optional<std::string> foreground_process_name(const Desktop& desktop) {
  return name_of(desktop, front_now(desktop).process_id);
}

Elevation target_is_elevated(const Desktop& desktop) {
  const Front front = front_now(desktop);
  if (!desktop.foreground || !front.process_id) return Elevation::kUnknown;
  return desktop.foreground->process_elevation(*front.process_id);
}

}  // namespace talmora::inject
