#include "talmora/text/pipeline/spoken_commands.hpp"

#include <string>
#include <vector>

#include "word_case.hpp"

namespace talmora::text {
namespace {

std::vector<std::string_view> split_blanks(std::string_view s) {
  std::vector<std::string_view> parts;
  while (!s.empty()) {
    std::size_t blank = s.find(' ');
    parts.push_back(s.substr(0, blank));
    if (blank == std::string_view::npos) break;
    s.remove_prefix(blank + 1);
  }
  return parts;
}

struct CompiledCommand {
  std::vector<std::string_view> words;
  Tokens outputs;
};

const std::vector<CompiledCommand>& compiled_commands() {
  static const std::vector<CompiledCommand> commands = [] {
    std::vector<CompiledCommand> list;
    for (const auto& c : SPOKEN_COMMANDS) {
      CompiledCommand compiled{split_blanks(c.words), {}};
      for (std::string_view mark : split_blanks(c.outputs)) {
        if (mark == "¶") {
          compiled.outputs.push_back(Token::paragraph());
        } else if (mark == "↵") {
          compiled.outputs.push_back(Token::line_break());
        } else {
          compiled.outputs.push_back(Token::punct(std::string(mark)));
        }
      }
      list.push_back(std::move(compiled));
    }
    return list;
  }();
  return commands;
}

}  // namespace

Tokens apply_spoken_commands(Tokens tokens) {
  std::vector<std::string> lower(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].is_word()) lower[i] = lower_word(tokens[i].text);
  }
  Tokens out;
  out.reserve(tokens.size());
  std::size_t i = 0;
  while (i < tokens.size()) {
    const CompiledCommand* match = nullptr;
    for (const auto& c : compiled_commands()) {
      if (i + c.words.size() > tokens.size()) continue;
      bool all = true;
      for (std::size_t k = 0; k < c.words.size() && all; ++k) {
        all = tokens[i + k].is_word() && lower[i + k] == c.words[k];
      }
      if (all) {
        match = &c;
        break;
      }
    }
    if (match) {
      out.insert(out.end(), match->outputs.begin(), match->outputs.end());
      i += match->words.size();
    } else {
      out.push_back(std::move(tokens[i]));
      ++i;
    }
  }
  return out;
}

Tokens map_spoken_punctuation(Tokens tokens) {
  for (Token& t : tokens) {
    if (!t.is_word()) continue;
    std::string lower = lower_word(t.text);
    if (lower == "coma") {
      t = Token::punct(",");
    } else if (lower == "punto") {
      t = Token::punct(".");
    }
  }
  return tokens;
}

}  // namespace talmora::text
