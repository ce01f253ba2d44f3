#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {
namespace {

// A character is compared as its bytes: valid UTF-8 has one encoding per character.
bool is_one_of(std::string_view c, std::initializer_list<std::string_view> marks) {
  for (std::string_view mark : marks) {
    if (c == mark) return true;
  }
  return false;
}

bool is_opening_mark(std::string_view c) {
  return is_one_of(c, {"\"", "(", "¡", "«", "¿", "“"});
}

bool is_closing_mark(std::string_view c) {
  return is_one_of(c, {"!", "\"", ")", ",", ".", ":", ";", "?", "»", "”"});
}

bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte length of the character that starts the text (a broken sequence counts as one byte).
std::size_t first_char_size(std::string_view s) {
  std::size_t n = 1;
  while (n < s.size() && is_continuation(s[n])) ++n;
  return n;
}

// Byte length of the character that ends the text.
std::size_t last_char_size(std::string_view s) {
  std::size_t start = s.size() - 1;
  while (start > 0 && is_continuation(s[start])) --start;
  return s.size() - start;
}

void tokenize_word(std::string_view word, Tokens& out) {
  while (!word.empty()) {
    std::size_t n = first_char_size(word);
    if (!is_opening_mark(word.substr(0, n))) break;
    out.push_back(Token::punct(std::string(word.substr(0, n))));
    word.remove_prefix(n);
  }
  std::vector<std::string_view> closing;  // collected from the right
  while (!word.empty()) {
    std::size_t n = last_char_size(word);
    std::string_view last = word.substr(word.size() - n);
    if (!is_closing_mark(last)) break;
    closing.push_back(last);
    word.remove_suffix(n);
  }
  if (!word.empty()) out.push_back(Token::word(std::string(word)));
  for (auto it = closing.rbegin(); it != closing.rend(); ++it) {
    out.push_back(Token::punct(std::string(*it)));
  }
}

std::size_t word_starts(std::string_view text) {
  std::size_t starts = 0;
  bool blank = true;
  for (char c : text) {
    const bool now_blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (blank && !now_blank) ++starts;
    blank = now_blank;
  }
  return starts;
}

void tokenize_line(std::string_view line, Tokens& out) {
  for (std::string_view word : base::split_words(line)) tokenize_word(word, out);
}

void tokenize_piece(std::string_view piece, Tokens& out) {
  std::size_t start = 0;
  while (true) {
    std::size_t lf = piece.find('\n', start);
    if (lf == std::string_view::npos) {
      tokenize_line(piece.substr(start), out);
      return;
    }
    tokenize_line(piece.substr(start, lf - start), out);
    out.push_back(Token::line_break());
    start = lf + 1;
  }
}

}  // namespace

Tokens tokenize(std::string_view text) {
  Tokens out;
  // Most words make one token: one list of that size is filled instead of a growing one
  // copied at each doubling.
  out.reserve(word_starts(text) + 16);
  std::size_t start = 0;
  while (true) {
    std::size_t pair = text.find("\n\n", start);
    if (pair == std::string_view::npos) {
      tokenize_piece(text.substr(start), out);
      return out;
    }
    tokenize_piece(text.substr(start, pair - start), out);
    out.push_back(Token::paragraph());
    start = pair + 2;
  }
}

}  // namespace talmora::text
