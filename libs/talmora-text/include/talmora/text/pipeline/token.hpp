#pragma once
// The unit every text step works on, and the two ends of every pipeline: `tokenize`
// turns recognised speech into tokens, `render_tokens` turns tokens into finished
// Spanish text (punctuation glued, a period before each paragraph, sentence capitals).
// All functions are pure and safe to call from any thread.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "talmora/text/pipeline/token_buffers.hpp"

namespace talmora::text {

enum class TokenKind {
  Word,       // a recognised word; the only kind later steps look up or replace
  Punct,      // one punctuation mark or symbol ("“", "°C" and the erase mark too)
  Paragraph,  // a paragraph break
  LineBreak,  // a line break
  Literal,    // finished text inserted as one unit (a template, an e-mail address)
};

struct Token {
  TokenKind kind = TokenKind::Word;
  std::string text;  // empty for Paragraph and LineBreak

  static Token word(std::string text) { return {TokenKind::Word, std::move(text)}; }
  static Token punct(std::string text) { return {TokenKind::Punct, std::move(text)}; }
  static Token paragraph() { return {TokenKind::Paragraph, {}}; }
  static Token line_break() { return {TokenKind::LineBreak, {}}; }
  static Token literal(std::string text) { return {TokenKind::Literal, std::move(text)}; }

  bool is_word() const { return kind == TokenKind::Word; }
  bool is_punct() const { return kind == TokenKind::Punct; }
  bool is_punct(std::string_view mark) const { return kind == TokenKind::Punct && text == mark; }
  bool is_break() const { return kind == TokenKind::Paragraph || kind == TokenKind::LineBreak; }

  bool operator==(const Token&) const = default;
};

using Tokens = std::vector<Token, TokenAllocator<Token>>;

// Splits at LF LF (paragraphs), LF (line breaks) and white space (words); opening and
// closing marks at the ends of a word become Punct tokens. Never fails.
Tokens tokenize(std::string_view text);

// The finished text of a token list, with LF line ends. An empty list gives "".
std::string render_tokens(const Tokens& tokens);

// The text with its first character replaced by its full upper-case mapping ("ß" -> "SS").
std::string capitalize_first(std::string_view text);

}  // namespace talmora::text
