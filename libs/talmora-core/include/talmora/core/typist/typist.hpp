#pragma once
// The typist of one dictation: turns the recognised words into the exact text that goes
// to the caret of the other application. It runs the dictation pipeline and, when the
// local LanguageTool server runs, its accent check, then fits the first letter and the
// leading space to the text that already stands before the caret. It knows nothing of
// windows or keys. One typist per dictation, owned by the session thread; what it typed
// is wiped when it goes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/inject/typing/typing_edit.hpp"
#include "talmora/text/languagetool/lt_client.hpp"
#include "talmora/text/pipeline/processor.hpp"

namespace talmora::core {

class Typist {
 public:
  explicit Typist(text::Processor processor) : processor(std::move(processor)) {}
  Typist(Typist&&) noexcept = default;
  Typist& operator=(Typist&&) noexcept = default;
  Typist(const Typist&) = delete;
  Typist& operator=(const Typist&) = delete;
  ~Typist();

  text::Processor processor;
  std::string typed;  // what this typist handed out for typing
  std::optional<text::LanguageToolClient> languagetool;
  std::string prefix;      // "" or " ", put before the first word
  bool capitalise = true;  // the caret stands at the start of a sentence
};

Typist attach_languagetool(Typist typist, std::optional<text::LanguageToolClient> client);

// Chooses the leading space and whether the caret starts a sentence from the text
// before it; none or an empty text keeps the defaults (no space, sentence start).
Typist caret_context(Typist typist, std::optional<std::string_view> before_caret);

// The dictation pipeline, then the accent check (its failure keeps the processed text).
std::string process_and_correct(const Typist& typist, std::string_view text);

// The prefix, then the text; inside a sentence a first word written with a leading
// capital only ("Presenta") is lower-cased when the speller knows that form. The typist
// never makes a capital.
std::string adjust_first_letter(const Typist& typist, std::string_view text);

// The edit for the words of one dictation; none when the finished text is empty.
std::optional<inject::TypingEdit> plan_typing(Typist& typist,
                                              const std::vector<std::string>& words);

}  // namespace talmora::core
