#include <string>
#include <string_view>

#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/token.hpp"
#include "word_case.hpp"

namespace talmora::text {
namespace {

bool one_of(std::string_view text, std::initializer_list<std::string_view> marks) {
  for (std::string_view m : marks) {
    if (text == m) return true;
  }
  return false;
}

bool ends_with_any(std::string_view text, std::initializer_list<std::string_view> endings) {
  for (std::string_view e : endings) {
    if (text.ends_with(e)) return true;
  }
  return false;
}

// Every mark the clean-up rules compare is a single ASCII character.
bool is_single_char(std::string_view text) {
  return base::count_chars(text) == 1;
}

// Pass A: drops marks that repeat, follow a break or a finished sentence, or open the
// text, and folds a comma into a stronger mark that follows it.
Tokens clean_up(const Tokens& tokens) {
  Tokens out;
  out.reserve(tokens.size());
  for (const Token& t : tokens) {
    const Token* last = out.empty() ? nullptr : &out.back();
    if (t.kind == TokenKind::Paragraph && last && last->kind == TokenKind::Paragraph) continue;
    if (t.is_punct() && is_single_char(t.text)) {
      const std::string& mark = t.text;
      if (one_of(mark, {",", ".", ";", ":"}) && last && last->kind == TokenKind::Literal &&
          ends_with_any(base::trim_white_space(last->text), {":", ";", "!", ".", "?"})) {
        continue;
      }
      if (!last && one_of(mark, {",", ".", ";"})) continue;
      if (last && last->is_punct(mark) && one_of(mark, {",", ".", ":", ";"})) continue;
      if (last && last->is_punct(",") && one_of(mark, {"!", ".", ":", ";", "?"})) {
        out.back() = t;
        continue;
      }
      if (mark == "," && last && last->is_punct() &&
          one_of(last->text, {"!", ".", ":", ";", "?"})) {
        continue;
      }
      if (last && last->is_break() && one_of(mark, {",", ".", ";"})) continue;
    }
    out.push_back(t);
  }
  return out;
}

// Pass B: a paragraph break ends its sentence with a period unless a mark already does.
Tokens periods_before_paragraphs(Tokens tokens) {
  Tokens out;
  out.reserve(tokens.size() + tokens.size() / 8);
  for (Token& t : tokens) {
    if (t.kind == TokenKind::Paragraph && !out.empty()) {
      if (out.back().is_punct(",")) out.pop_back();
      if (!out.empty()) {
        const Token& last = out.back();
        // A word that ends with its abbreviation point ("a. m.") needs no other.
        bool needs_period = (last.is_word() && !last.text.ends_with('.')) ||
                            (last.is_punct() && !one_of(last.text, {"!", ".", ":", ";", "?"}));
        if (needs_period) out.push_back(Token::punct("."));
      }
    }
    out.push_back(std::move(t));
  }
  return out;
}

// "pH", "pCO2", "mmHg": a capital after a lower-case first letter is the written form,
// which a sentence start leaves as it is.
bool has_inner_capital(std::string_view text) {
  if (text.empty() || text[0] < 'a' || text[0] > 'z') return false;
  for (char c : text.substr(1)) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

}  // namespace

std::string capitalize_first(std::string_view text) {
  if (text.empty()) return {};
  std::size_t n = 1;
  while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  return upper_word(text.substr(0, n)) + std::string(text.substr(n));
}

std::string render_tokens(const Tokens& tokens) {
  Tokens ready = periods_before_paragraphs(clean_up(tokens));
  std::string out;
  std::size_t letters = 0;
  for (const Token& t : ready) letters += t.text.size() + 1;
  out.reserve(letters);
  bool glue = true;
  bool capitalise = true;
  bool inside_quotes = false;  // a straight quote opens, the next one closes
  for (const Token& t : ready) {
    switch (t.kind) {
      case TokenKind::Word:
      case TokenKind::Literal: {
        if (!glue) out += ' ';
        const bool keeps_case =
            capitalise && t.kind == TokenKind::Word && has_inner_capital(t.text);
        out += capitalise && !keeps_case ? capitalize_first(t.text) : t.text;
        if (t.kind == TokenKind::Word) {
          glue = false;
          capitalise = false;
        } else {
          glue = t.text.ends_with('\n');
          capitalise = ends_with_any(t.text, {".", "?", "!", "\n"});
        }
        break;
      }
      case TokenKind::Punct:
        if (t.text == "\"") {
          // Glued to the words it encloses, like the curly quotes.
          if (!glue && !inside_quotes) out += ' ';
          out += t.text;
          glue = !inside_quotes;
          inside_quotes = !inside_quotes;
          break;
        }
        if (!glue && !one_of(t.text, {"!", ")", ",", ".", ":", ";", "?", "»", "”"})) out += ' ';
        out += t.text;
        glue = one_of(t.text, {"(", "¿", "¡", "«", "“"});
        if (one_of(t.text, {".", "!", "?"})) capitalise = true;
        break;
      case TokenKind::Paragraph:
        out += "\n\n";
        glue = true;
        capitalise = true;
        inside_quotes = false;
        break;
      case TokenKind::LineBreak:
        out += '\n';
        glue = true;
        capitalise = true;
        break;
    }
  }
  return out;
}

}  // namespace talmora::text
