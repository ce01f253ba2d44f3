#include "talmora/text/terms/anatomy_modifier.hpp"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "talmora/text/terms/term_vocabulary.hpp"

namespace talmora::text {

namespace {

constexpr std::array<std::string_view, 22> ADJECTIVE_ENDINGS = {
    "al",   "ales", "ar",  "ares", "eo",   "ea",  "eos", "eas",  "ino",  "ina",  "inos",
    "inas", "oso",  "osa", "osos", "osas", "ico", "ica", "icos", "icas", "iano", "iana"};

constexpr std::array<std::string_view, 9> NOUN_ENDINGS = {"",   "o",  "a",  "e", "os",
                                                          "as", "eo", "um", "is"};

constexpr std::array<std::string_view, 13> LOOSE_ADJECTIVE_ENDINGS = {
    "al",  "ales", "ar",   "ares",  "eo",    "ea",   "eos",
    "eas", "iano", "iana", "ianos", "ianas", "oides"};

// Byte offsets at which the characters of a UTF-8 word start, kept in `local` when the word
// is of a usual length so that no word costs an allocation.
std::span<const std::size_t> char_starts(std::string_view word, std::array<std::size_t, 48>& local,
                                         std::vector<std::size_t>& longer) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if ((static_cast<unsigned char>(word[i]) & 0xC0) == 0x80) continue;
    if (word.size() <= local.size()) {
      local[count++] = i;
    } else {
      longer.push_back(i);
    }
  }
  if (word.size() > local.size()) return longer;
  return std::span<const std::size_t>(local.data(), count);
}

// An adjective derived from an anatomical noun of the index: cerebral from cerebro,
// pelvico from pelvis, intracerebral from cerebral's noun.
bool derives_from_anatomy_noun(const TermIndex& index, std::string_view word,
                               std::span<const std::size_t> starts) {
  const std::size_t n = starts.size();
  std::string noun;
  for (std::size_t drop = 0; drop + 6 <= n; ++drop) {
    const std::string_view tail = word.substr(starts[drop]);
    const std::size_t tail_chars = n - drop;
    // every stem tried below keeps four characters, so two bytes at least
    if (!index.anatomy_noun_openings.test(static_cast<unsigned char>(tail[0]) << 8 |
                                          static_cast<unsigned char>(tail[1]))) {
      continue;
    }
    for (const std::string_view ending : ADJECTIVE_ENDINGS) {
      if (!tail.ends_with(ending) || tail_chars - ending.size() < 4) continue;
      const std::string_view stem = tail.substr(0, tail.size() - ending.size());
      for (const std::string_view noun_ending : NOUN_ENDINGS) {
        noun.assign(stem);
        noun += noun_ending;
        if (index.anatomy_nouns.contains(noun)) return true;
      }
    }
  }
  return false;
}

}  // namespace

bool is_anatomy_modifier(const TermIndex& index, std::string_view folded, bool loose) {
  if (CONSISTENCY_WORDS.contains(folded)) return false;
  if (index.anatomy_modifiers.contains(folded)) return true;

  std::array<std::size_t, 48> local;
  std::vector<std::size_t> longer;
  const std::span<const std::size_t> starts = char_starts(folded, local, longer);
  const std::size_t n = starts.size();
  // posterolateral by way of lateral: a known modifier behind a prefix of 3+ characters
  if (n >= 8) {
    for (std::size_t drop = 3; drop + 5 <= n; ++drop) {
      if (index.anatomy_modifiers.contains(folded.substr(starts[drop]))) return true;
    }
  }
  const bool general = GENERAL_ADJECTIVES.contains(folded);
  if (!general && derives_from_anatomy_noun(index, folded, starts)) return true;
  if (loose && n > 4 && !general) {
    for (const std::string_view ending : LOOSE_ADJECTIVE_ENDINGS) {
      if (folded.ends_with(ending)) return true;
    }
  }
  return false;
}

}  // namespace talmora::text
