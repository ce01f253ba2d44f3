/*
 * Turns dictated words into the text to type at the caret. caret_context first looks at what
 * stands before the caret and settles the leading space and the case of the first letter.
 * plan_typing then joins the words, applies the dictation rules and, if a client is attached,
 * LanguageTool, and finally those two settings. The planned text stays in the typist until its
 * destructor overwrites it; the joined and processed strings are overwritten once the next one
 * exists.
 */
#include "talmora/core/typist/typist.hpp"

#include <unicode/uchar.h>

#include "talmora/base/secret.hpp"
#include "talmora/base/unicode.hpp"

namespace talmora::core {

namespace {

constexpr std::u32string_view kSentenceOpeners = U".!?¿¡";
constexpr std::u32string_view kGlue = U"([{¿¡\"“«'-/";

bool is_line_break(char32_t c) {
  return c == U'\n' || c == U'\r';
}

bool in(std::u32string_view set, char32_t c) {
  return set.find(c) != std::u32string_view::npos;
}

// The caret stands at the start of a line, possibly after spaces or tabs.
bool at_line_start(std::u32string_view text) {
  // Runs backwards, so the first character that is not a space decides. Spaces alone give false;
  // caret_context covers that case by testing for a missing c2 first.
  for (size_t i = text.size(); i-- > 0;) {
    if (is_line_break(text[i])) return true;
    if (!base::is_white_space(text[i])) return false;
  }
  return false;
}

void wipe(std::string& s) {
  base::wipe_memory(s.data(), s.size());
  s.clear();
}

}  // namespace

Typist::~Typist() {
  wipe(typed);
}

Typist attach_languagetool(Typist typist, std::optional<text::LanguageToolClient> client) {
  typist.languagetool = std::move(client);
  return typist;
}

Typist caret_context(Typist typist, std::optional<std::string_view> before_caret) {
  typist.prefix.clear();
  typist.capitalise = true;
  if (!before_caret || before_caret->empty()) return typist;
  const std::u32string text = base::to_u32(*before_caret);
  const char32_t c1 = text.back();
  std::optional<char32_t> c2;
  for (size_t i = text.size(); i-- > 0;) {
    if (!base::is_white_space(text[i])) {
      c2 = text[i];
      break;
    }
  }
  // After "ola." the last character is neither space nor glue, so the prefix is " ", and the full
  // stop sets capitalise.
  if (!base::is_white_space(c1) && !in(kGlue, c1)) typist.prefix = " ";
  typist.capitalise = !c2 || at_line_start(text) || in(kSentenceOpeners, *c2);
  return typist;
}

std::string process_and_correct(const Typist& typist, std::string_view text) {
  std::string processed = text::process_dictation(typist.processor, text);
  if (!typist.languagetool) return processed;
  auto corrected = text::check_with_languagetool(*typist.languagetool, processed, typist.processor);
  // A failed check costs only the correction; the processed text is still typed.
  if (!corrected.ok()) return processed;
  wipe(processed);
  return std::move(corrected->text);
}

std::string adjust_first_letter(const Typist& typist, std::string_view text) {
  if (text.empty()) return {};
  std::string out = typist.prefix;
  if (typist.capitalise) return out.append(text);
  const std::u32string chars = base::to_u32(text);
  size_t word_end = 0;
  while (word_end < chars.size() && base::is_alphabetic(chars[word_end])) ++word_end;
  const std::u32string_view word(chars.data(), word_end);
  // Only a capital followed by small letters qualifies, so "ECG" stays, while "Presenta" is
  // lowered if the dictionary knows "presenta".
  bool lower_it = !word.empty() && u_isUUppercase(static_cast<UChar32>(word[0]));
  for (size_t i = 1; lower_it && i < word.size(); ++i) {
    lower_it = u_isULowercase(static_cast<UChar32>(word[i]));
  }
  if (lower_it) {
    const std::string lower = base::to_utf8(base::to_lower(word));
    const std::string original = base::to_utf8(word);
    if (lower != original && text::processor_is_known_word(typist.processor, lower)) {
      // Cut by the original's byte length, since the lower form may take a different number of
      // UTF-8 bytes.
      return out.append(lower).append(text.substr(original.size()));
    }
  }
  return out.append(text);
}

std::optional<inject::TypingEdit> plan_typing(Typist& typist,
                                              const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& w : words) {
    if (!joined.empty()) joined += ' ';
    joined += w;
  }
  std::string processed = process_and_correct(typist, joined);
  wipe(joined);
  std::string edit = adjust_first_letter(typist, processed);
  wipe(processed);
  if (edit.empty()) return std::nullopt;
  // Copied before edit is moved into the result.
  typist.typed = edit;
  return inject::TypingEdit{std::move(edit)};
}

}  // namespace talmora::core
