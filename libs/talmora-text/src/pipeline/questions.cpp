/*
 * Gives a sentence that ends in "?" its opening "¿" when it has none yet. Tokens move one by one
 * into a new list, and start remembers where the current sentence began there, so the mark can go
 * in once the "?" turns up.
 */
#include "talmora/text/pipeline/questions.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace talmora::text {
namespace {

bool starts_sentence_after(const Token& t) {
  switch (t.kind) {
    case TokenKind::Paragraph:
    case TokenKind::LineBreak:
      return true;
    case TokenKind::Punct:
      return t.text == "." || t.text == "!" || t.text == "?" || t.text == ":";
    case TokenKind::Literal:
      return !t.text.empty() &&
             std::string_view(".!?:\n").find(t.text.back()) != std::string_view::npos;
    case TokenKind::Word:
      return false;
  }
  return false;
}

}  // namespace

Tokens open_questions(Tokens tokens) {
  if (std::none_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.is_punct("?"); })) {
    return tokens;
  }
  Tokens out;
  out.reserve(tokens.size() + 1);
  std::size_t start = 0;  // where the current sentence starts in out
  bool opened = false;    // it holds a "¿"
  bool said = false;      // it holds a word or a template text
  for (Token& t : tokens) {
    if (t.is_punct("?") && said && !opened) {
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), Token::punct("¿"));
    }
    opened = opened || t.is_punct("¿");
    said = said || t.is_word() || t.kind == TokenKind::Literal;
    const bool ends = starts_sentence_after(t);
    out.push_back(std::move(t));
    if (ends) {
      start = out.size();
      opened = false;
      said = false;
    }
  }
  return out;
}

}  // namespace talmora::text
