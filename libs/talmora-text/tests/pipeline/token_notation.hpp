#pragma once
// A compact notation for token lists in test tables: words as written, marks in
// brackets, literals in braces, ¶ for a paragraph and ↵ for a line break, all
// separated by " | " (so «38 | [°C]» is the word 38 and the mark °C).

#include <ostream>
#include <string>

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

inline std::string notation(const Tokens& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    if (!out.empty()) out += " | ";
    switch (t.kind) {
      case TokenKind::Word:
        out += t.text;
        break;
      case TokenKind::Punct:
        out += "[" + t.text + "]";
        break;
      case TokenKind::Literal:
        out += "{" + t.text + "}";
        break;
      case TokenKind::Paragraph:
        out += "¶";
        break;
      case TokenKind::LineBreak:
        out += "↵";
        break;
    }
  }
  return out;
}

inline void PrintTo(const Token& t, std::ostream* os) {
  *os << notation({t});
}

}  // namespace talmora::text
