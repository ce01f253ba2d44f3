#include "talmora/text/spelling/spelling_correction.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "../pipeline/word_case.hpp"
#include "talmora/base/unicode.hpp"
#include "talmora/text/pipeline/routes.hpp"
#include "talmora/text/pipeline/spoken_numbers.hpp"
#include "talmora/text/spelling/edit_distance.hpp"
#include "talmora/text/spelling/phonetic_key.hpp"

namespace talmora::text {

namespace {

// Stop words that may start a split first syllable ("la motrigina"); "o", "y", "no", "con"
// and "sin" stand on their own too often to be joined with the next word.
bool may_start_split_name(std::string_view lower) {
  return lower != "o" && lower != "y" && lower != "no" && lower != "con" && lower != "sin" &&
         std::find(SPELLING_STOP_WORDS.begin(), SPELLING_STOP_WORDS.end(), lower) !=
             SPELLING_STOP_WORDS.end();
}

void append_name(Tokens& out, std::string_view name) {
  for (std::string_view piece : base::split_words(name))
    out.push_back(Token::word(std::string(piece)));
}

// One pass of the step over a token list. Each token's joinable text, its dictionary
// answer and the match starting at it are computed once, however many runs look at them,
// so known text costs one dictionary check per word. The pass moves forward and looks at
// most three tokens past the one it stands on, so the answers of a few tokens are kept.
class Scanner {
 public:
  Scanner(const Speller& speller, const Tokens& tokens) : speller_(speller), tokens_(tokens) {}

  const std::optional<std::string>& joinable(std::size_t i) {
    Slot& slot = slot_of(i);
    if (!slot.joinable_done) {
      slot.joinable = joinable_word(tokens_[i]);
      slot.joinable_done = true;
    }
    return slot.joinable;
  }

  // Only asked for a joinable token.
  bool known(std::size_t i) {
    Slot& slot = slot_of(i);
    if (slot.known < 0) slot.known = is_known_word(speller_, *joinable(i)) ? 1 : 0;
    return slot.known == 1;
  }

  std::optional<SpellingMatch> suggest(std::size_t position) {
    if (position >= tokens_.size()) return std::nullopt;
    Slot& slot = slot_of(position);
    if (!slot.suggestion_done) {
      slot.suggestion = compute_suggestion(position);
      slot.suggestion_done = true;
    }
    return slot.suggestion;
  }

  std::optional<DrugNameMatch> find(const std::string& key) {
    const std::size_t limit = drug_key_limit(key.size());
    if (limit == 0) return std::nullopt;
    return find_drug_name(speller_, key, limit);
  }

 private:
  struct Slot {
    std::size_t token = static_cast<std::size_t>(-1);
    bool joinable_done = false;
    std::optional<std::string> joinable;
    int known = -1;
    bool suggestion_done = false;
    std::optional<SpellingMatch> suggestion;
  };

  std::optional<SpellingMatch> compute_suggestion(std::size_t position) {
    std::optional<SpellingMatch> best;
    std::string joined;
    std::optional<std::string> shorter_key;  // of the run one word shorter, when computed
    bool all_known = true;
    bool has_long_word = false;
    for (std::size_t count = 1; count <= 3 && position + count <= tokens_.size(); ++count) {
      const std::size_t i = position + count - 1;
      if (!joinable(i)) return best;
      const std::string& word = *joinable(i);
      joined += word;
      has_long_word = has_long_word || base::count_chars(word) > 3;
      all_known = all_known && known(i);
      if (all_known || !has_long_word) {
        shorter_key.reset();
        continue;
      }
      std::string key = phonetic_key(joined);
      std::optional<DrugNameMatch> found = find(key);
      if (found && (!best || found->distance < best->distance) &&
          every_word_needed(position, count, *found, shorter_key)) {
        best = SpellingMatch{found->distance, count, std::move(found->name)};
      }
      shorter_key = std::move(key);
    }
    return best;
  }

  // A run replaces its words only when the name needs each of them: when the run without
  // its first or its last word sounds as close to the name, that word was said beside the
  // name ("ketorolaco hdl" is no misheard "ketorolaco") and must stay. `shorter_key` is
  // the key of the run without its last word, when the caller has it.
  bool every_word_needed(std::size_t position, std::size_t count, const DrugNameMatch& found,
                         const std::optional<std::string>& shorter_key) {
    if (count == 1) return true;
    const std::string name_key = phonetic_key(found.name);
    auto sounds_as_close = [&](std::size_t first, std::size_t end) {
      std::string words;
      for (std::size_t i = first; i < end; ++i) words += *joinable(i);
      return edit_distance_within(phonetic_key(words), name_key, found.distance) <= found.distance;
    };
    const bool shorter_as_close =
        shorter_key ? edit_distance_within(*shorter_key, name_key, found.distance) <= found.distance
                    : sounds_as_close(position, position + count - 1);
    return !shorter_as_close && !sounds_as_close(position + 1, position + count);
  }

  const Speller& speller_;
  const Tokens& tokens_;
  // Twice the four tokens in view at once (the one the pass stands on and three past it):
  // a slot passes to the token eight places on only once its own token is behind the pass.
  Slot& slot_of(std::size_t token) {
    Slot& slot = slots_[token % slots_.size()];
    if (slot.token != token) {
      slot = Slot();
      slot.token = token;
    }
    return slot;
  }

  std::array<Slot, 8> slots_;
};

}  // namespace

std::optional<std::string> joinable_word(const Token& token) {
  if (!token.is_word()) return std::nullopt;
  std::string lower = lower_word(token.text);
  for (char32_t c : base::to_u32(lower)) {
    if (!base::is_alphabetic(c)) return std::nullopt;
  }
  if (std::find(SPELLING_STOP_WORDS.begin(), SPELLING_STOP_WORDS.end(), lower) !=
      SPELLING_STOP_WORDS.end()) {
    return std::nullopt;
  }
  if (is_number_word(lower) || is_route_word(lower)) return std::nullopt;
  return lower;
}

std::optional<SpellingMatch> suggest_correction(const Speller& speller, const Tokens& tokens,
                                                std::size_t position) {
  return Scanner(speller, tokens).suggest(position);
}

Tokens correct_spelling(const Speller& speller, const Tokens& tokens) {
  Scanner scanner(speller, tokens);
  Tokens out;
  out.reserve(tokens.size());
  std::size_t i = 0;
  while (i < tokens.size()) {
    std::optional<SpellingMatch> match = scanner.suggest(i);
    // A short known word before a longer match stays a word of its own when the match
    // that starts after it is as good.
    if (match && match->token_count > 1) {
      const std::string lower = lower_word(tokens[i].text);
      if (base::count_chars(lower) <= 3 && scanner.known(i)) {
        std::optional<SpellingMatch> next = scanner.suggest(i + 1);
        if (next && match->distance >= next->distance) match.reset();
      }
    }
    if (match) {
      append_name(out, match->name);
      i += match->token_count;
      continue;
    }

    // A split first syllable written as a stop word: "la motrigina", "a moxicilina".
    if (tokens[i].is_word() && i + 1 < tokens.size() && scanner.joinable(i + 1)) {
      const std::string current = lower_word(tokens[i].text);
      const std::string& next_word = *scanner.joinable(i + 1);
      if (may_start_split_name(current) && !scanner.known(i + 1)) {
        std::optional<DrugNameMatch> joined = scanner.find(phonetic_key(current + next_word));
        std::optional<SpellingMatch> next = scanner.suggest(i + 1);
        if (joined && (!next || joined->distance < next->distance)) {
          append_name(out, joined->name);
          i += 2;
          continue;
        }
      }
    }

    out.push_back(tokens[i]);
    ++i;
  }
  return out;
}

}  // namespace talmora::text
