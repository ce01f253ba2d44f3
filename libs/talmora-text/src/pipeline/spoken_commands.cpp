/*
 * Turns dictated phrases and the words "coma" and "punto" into marks and breaks.
 * apply_spoken_commands replaces the phrases of SPOKEN_COMMANDS, which are split once into words
 * and output tokens and then found through an index on their first word. map_spoken_punctuation
 * handles the two single words and spares a "punto" that tells the time or names a point. Commands
 * match Word tokens only, so one that holds "coma" or "punto" can no longer match after
 * map_spoken_punctuation has replaced that word.
 */
#include "talmora/text/pipeline/spoken_commands.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "talmora/text/pipeline/eponyms.hpp"
#include "word_case.hpp"

namespace talmora::text {
namespace {

// The parts are views into s, whose text must outlive them. Two blanks in a row give an empty
// part, and an empty s gives none.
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

constexpr std::string_view HOUR_WORDS[] = {"una",   "uno",  "dos",   "tres", "cuatro",
                                           "cinco", "seis", "siete", "ocho", "nueve",
                                           "diez",  "once", "doce"};

// An hour of the clock as the number step leaves it: a word from "una" to "doce", or 1 to
// 12 in digits.
bool is_hour(std::string_view lower) {
  if (std::find(std::begin(HOUR_WORDS), std::end(HOUR_WORDS), lower) != std::end(HOUR_WORDS)) {
    return true;
  }
  if (lower.empty() || lower.size() > 2 ||
      !std::all_of(lower.begin(), lower.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // One or two digits cannot overflow. "08" counts as 8, while "00" and "13" are no hours.
  const int value = lower.size() == 1 ? lower[0] - '0' : (lower[0] - '0') * 10 + lower[1] - '0';
  return value >= 1 && value <= 12;
}

// Does not check i against the size, so callers must do so first.
bool word_at(const Tokens& tokens, std::size_t i, bool (*test)(std::string_view)) {
  return tokens[i].is_word() && test(lower_word(tokens[i].text));
}

// "punto" in "a las diez en punto" tells the time and ends no sentence.
bool is_on_the_hour(const Tokens& tokens, std::size_t i) {
  // Three tokens must come before "punto": in "a las diez en punto" it is token 4, and "en",
  // "diez" and "las" are 3, 2 and 1.
  if (i < 3) return false;
  return word_at(tokens, i - 1, [](std::string_view w) { return w == "en"; }) &&
         word_at(tokens, i - 2, is_hour) &&
         word_at(tokens, i - 3, [](std::string_view w) { return w == "la" || w == "las"; });
}

// "punto" in "punto de McBurney" names the point and ends no sentence.
bool is_named_point(const Tokens& tokens, std::size_t i) {
  return i + 2 < tokens.size() &&
         word_at(tokens, i + 1, [](std::string_view w) { return w == "de"; }) &&
         tokens[i + 2].is_word() && is_eponym(tokens[i + 2].text);
}

struct CompiledCommand {
  std::vector<std::string_view> words;
  Tokens outputs;
};

// Built on the first call and not changed afterwards; the index keeps pointers to the elements,
// which a later insertion could leave dangling.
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

struct CommandIndex {
  // The commands by their first word, each word's in list order.
  std::unordered_map<std::string_view, std::vector<const CompiledCommand*>> by_first_word;
  std::size_t shortest = SIZE_MAX;  // first words' lengths in bytes
  std::size_t longest = 0;
  std::array<bool, 256> starts{};  // their first bytes, in both cases

  // Whether a word may start a command: most are turned away without being lower-cased.
  bool may_start(std::string_view word) const {
    // The length test must come first: shortest is at least 1 once a command is indexed, so
    // front() is not called on an empty word.
    return word.size() >= shortest && word.size() <= longest &&
           starts[static_cast<unsigned char>(word.front())];
  }
};

const CommandIndex& command_index() {
  static const CommandIndex index = [] {
    CommandIndex built;
    for (const CompiledCommand& c : compiled_commands()) {
      const std::string_view first = c.words.front();
      // List order decides between commands with the same first word, because command_at returns
      // the first that fits. A longer command must stand before a shorter one that begins it, or
      // it is never reached.
      built.by_first_word[first].push_back(&c);
      built.shortest = std::min(built.shortest, first.size());
      built.longest = std::max(built.longest, first.size());
      const auto byte = static_cast<unsigned char>(first.front());
      built.starts[byte] = true;
      // Only ASCII letters need the second entry; "é" and "É" share their first UTF-8 byte.
      if (byte >= 'a' && byte <= 'z') built.starts[byte - 'a' + 'A'] = true;
    }
    return built;
  }();
  return index;
}

// The first command, in list order, whose words start at token i.
const CompiledCommand* command_at(const Tokens& tokens, std::size_t i) {
  const CommandIndex& index = command_index();
  if (!tokens[i].is_word() || !index.may_start(tokens[i].text)) return nullptr;
  const auto found = index.by_first_word.find(lower_word(tokens[i].text));
  if (found == index.by_first_word.end()) return nullptr;
  for (const CompiledCommand* c : found->second) {
    // A command longer than the rest of the text is skipped, not the search ended, since a shorter
    // one may still fit.
    if (i + c->words.size() > tokens.size()) continue;
    bool all = true;
    // Starts at 1 because the index lookup has already matched the first word. A mark between the
    // words breaks the match.
    for (std::size_t k = 1; k < c->words.size() && all; ++k) {
      all = tokens[i + k].is_word() && lower_word_is(tokens[i + k].text, c->words[k]);
    }
    if (all) return c;
  }
  return nullptr;
}

}  // namespace

Tokens apply_spoken_commands(Tokens tokens) {
  std::size_t i = 0;
  while (i < tokens.size() && !command_at(tokens, i)) ++i;
  // Without a command the input goes back as it came, and no second list is built.
  if (i == tokens.size()) return tokens;
  // The tokens before the first match are moved out. That is harmless to the loop below, as
  // command_at looks only from i onwards.
  Tokens out(std::make_move_iterator(tokens.begin()),
             std::make_move_iterator(tokens.begin() + static_cast<std::ptrdiff_t>(i)));
  out.reserve(tokens.size());
  while (i < tokens.size()) {
    const CompiledCommand* match = command_at(tokens, i);
    if (match) {
      // The outputs are copied, not moved, because the table serves later calls too.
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
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (!t.is_word()) continue;
    if (lower_word_is(t.text, "coma")) {
      // Replaced in place, so the number of tokens stays the same and the checks around a later
      // "punto" can count positions from i.
      t = Token::punct(",");
    } else if (lower_word_is(t.text, "punto") && !is_on_the_hour(tokens, i) &&
               !is_named_point(tokens, i)) {
      t = Token::punct(".");
    }
  }
  return tokens;
}

}  // namespace talmora::text
