/*
 * Types prepared texts into the window in front, either a long text piece by piece or a short one
 * in a single edit. arm_long_text cuts the paragraphs into pieces and stores them in
 * LongTextState; write_long_text then types from the stored position and can be called again after
 * a pause to go on there. The mutex guards pieces and position and is not held while typing or
 * sending events. Both writers refuse when the app's own window is in front, and wait for the
 * hot-key chord to be let go before they choose their target.
 */
#include "talmora/desktop/dictation/armed_texts.hpp"

#include "talmora/base/secret.hpp"
#include "talmora/core/hotkey/input_activity.hpp"
#include "talmora/desktop/dictation/controller.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/dictation/dictation_session.hpp"
#include "talmora/inject/typing/typing_target.hpp"
#include "utf8_text.hpp"

namespace talmora::desktop {

namespace {

bool is_word(const std::string& piece) {
  return !trim(piece).empty();
}

// Counts only pieces with something besides white space, so line breaks and lone spaces do not add
// to the progress shown. `end` may lie past the last piece.
uint64_t count_words(const std::vector<std::string>& pieces, size_t end) {
  uint64_t n = 0;
  for (size_t i = 0; i < end && i < pieces.size(); ++i) n += is_word(pieces[i]) ? 1 : 0;
  return n;
}

// False when either name is unknown, so typing goes ahead in that case.
bool own_window_in_front(const DictationServices& services) {
  auto name = inject::foreground_process_name(services.desktop);
  return name && services.own_executable && *name == *services.own_executable;
}

// What the page is told about a stopped long text: a short code it turns into its own
// text, since the typist's texts are not for the user.
std::string long_pause_reason(const std::string& typing_error) {
  if (typing_error == "elevated") return "elevated";
  if (typing_error == inject::InjectError::focus_changed().message()) return "focusChanged";
  return "keysRefused";
}

// clear alone would leave the characters in the buffer, so they are overwritten first.
void wipe(std::string& s) {
  base::wipe_memory(s.data(), s.size());
  s.clear();
}

}  // namespace

// Joined together, the pieces give the paragraphs back with two line breaks between them. The
// paragraphs "a b\nc" and "d" become "a ", "b", "\n", "c", "\n", "\n", "d". Each line break is a
// piece of its own, and an empty paragraph adds nothing but the breaks around it.
std::vector<std::string> long_text_pieces(const std::vector<std::string>& paragraphs) {
  std::vector<std::string> pieces;
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    if (p > 0) {
      pieces.emplace_back("\n");
      pieces.emplace_back("\n");
    }
    std::string_view paragraph = paragraphs[p];
    size_t line_start = 0;
    for (bool first = true;; first = false) {
      // find gives npos on the last line, and min turns that into the paragraph's end.
      const size_t line_end = std::min(paragraph.find('\n', line_start), paragraph.size());
      if (!first) pieces.emplace_back("\n");
      std::string_view line = paragraph.substr(line_start, line_end - line_start);
      size_t i = 0;
      while (i < line.size()) {
        const size_t space = line.find(' ', i);
        if (space == std::string_view::npos) {
          pieces.emplace_back(line.substr(i));
          break;
        }
        // The space stays with the word before it; a second space in a row becomes a piece of its
        // own, which is typed but not counted as a word.
        pieces.emplace_back(line.substr(i, space + 1 - i));
        i = space + 1;
      }
      if (line_end >= paragraph.size()) break;
      line_start = line_end + 1;
    }
  }
  return pieces;
}

// Replaces whatever was armed and starts from the first piece. No paragraphs, or paragraphs that
// yield no pieces, disarm instead. The status is sent after the lock is released.
void arm_long_text(const App& app, LongTextState& state,
                   const std::optional<std::vector<std::string>>& paragraphs) {
  std::vector<std::string> pieces;
  if (paragraphs) pieces = long_text_pieces(*paragraphs);
  const uint64_t total = count_words(pieces, pieces.size());
  const bool armed = !pieces.empty();
  {
    std::lock_guard lock(state.mutex);
    if (state.pieces) {
      for (auto& piece : *state.pieces) wipe(piece);
    }
    if (armed) {
      state.pieces = std::move(pieces);
    } else {
      state.pieces.reset();
    }
    state.position = 0;
  }
  emit_long_status(app, ev::LongArmed{armed, 0, armed ? total : 0});
}

// A text typed at a press waits until the chord is let go: while its keys are down the
// desktop's keyboard is taken by the hot-key listener, and the typed keys would reach it
// instead of the target. A chord held for longer than the limit no longer waits.
static void wait_for_chord_release(base::Clock& clock) {
  constexpr auto kPoll = std::chrono::milliseconds(20);
  constexpr auto kLimit = std::chrono::seconds(10);
  const auto until = clock.now() + kLimit;
  while (core::chord_held.load() && clock.now() < until) clock.sleep_for(kPoll);
}

// Runs until the text is done, disarmed or paused. A pause leaves pieces and position in place, so
// the next call tries the refused piece again. writer_running is cleared on both ways out; a new
// return must clear it too.
void write_long_text(const App& app, const DictationServices& services, LongTextState& state,
                     std::atomic<bool>& writer_running) {
  base::Clock& clock = *app.clock;
  uint64_t written = 0;
  uint64_t total = 0;
  {
    std::lock_guard lock(state.mutex);
    if (state.pieces) {
      // Counting up to the position lets a resumed run report the words of earlier runs as well.
      written = count_words(*state.pieces, state.position);
      total = count_words(*state.pieces, state.pieces->size());
    }
  }
  if (own_window_in_front(services)) {
    emit_long_status(app, ev::LongPaused{written, total, "focusOnApp"});
    writer_running.store(false);
    return;
  }
  wait_for_chord_release(clock);
  // Chosen once, after the chord wait and before the first piece; later pieces go to this same
  // target, and a change of focus comes back as an error that pauses the text.
  auto target = inject::anchor_typing_target(services.desktop);
  emit_long_status(app, ev::LongProgress{written, total});
  auto reported = clock.now();
  for (;;) {
    std::string piece;
    {
      std::unique_lock lock(state.mutex);
      // The text was disarmed while the writer was between pieces or typing one.
      if (!state.pieces) {
        lock.unlock();
        emit_long_status(app, ev::LongArmed{false, 0, 0});
        break;
      }
      if (state.position >= state.pieces->size()) {
        state.pieces.reset();
        state.position = 0;
        lock.unlock();
        emit_long_status(app, ev::LongDone{total});
        break;
      }
      // Copied out so that typing runs without the lock and a disarm need not wait for it.
      piece = (*state.pieces)[state.position];
    }
    auto outcome = inject::apply_typing_edit(target, inject::TypingEdit{piece});
    if (!outcome.ok()) {
      wipe(piece);
      emit_long_status(app, ev::LongPaused{written, total, long_pause_reason(*outcome.error)});
      break;
    }
    {
      std::lock_guard lock(state.mutex);
      if (state.pieces) ++state.position;
    }
    // Must come before the wipe, which empties the piece and would make it count as no word.
    if (is_word(piece)) ++written;
    wipe(piece);
    if (clock.now() - reported >= kLongProgressEvery) {
      emit_long_status(app, ev::LongProgress{written, total});
      reported = clock.now();
    }
  }
  writer_running.store(false);
}

// Owns its copy of the text and wipes it on both ways out. With `constancia` false a refused text
// is kept for the user, through the controller or as the last dictation; with it true the text is
// not kept, and only the event tells of the refusal.
void write_armed_text(const App& app, const DictationServices& services, std::string text,
                      bool constancia) {
  if (own_window_in_front(services)) {
    emit_dictation_event(app, ev::TextRefused{"focusOnApp", constancia});
    if (!constancia && app.controller) {
      send_controller_command(*app.controller, cmd::KeepText{text});
    }
    wipe(text);
    return;
  }
  wait_for_chord_release(*app.clock);
  auto target = inject::anchor_typing_target(services.desktop);
  auto outcome = inject::apply_typing_edit(target, inject::TypingEdit{text});
  if (outcome.ok()) {
    emit_dictation_event(app, ev::TextWritten{constancia});
  } else {
    emit_dictation_event(app, ev::TextRefused{*outcome.error, constancia});
    if (!constancia) set_last_dictation(text);
  }
  wipe(text);
}

}  // namespace talmora::desktop
